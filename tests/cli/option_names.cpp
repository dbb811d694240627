// Compiled, not run: an option is defined and looked up by its named constant, and either by a
// plain string must not compile (see tests/CMakeLists.txt).

#include "cli/arguments.h"
#include "cli/output_options.h"

namespace lectern::cli {

#ifdef DEFINED_BY_STRING
const OptionDefinition forceDefinition = {"force", 0, OptionValue::none};
#else
const OptionDefinition forceDefinition = {outputOption::force, 0, OptionValue::none};
#endif

bool forced(const ParsedArguments& parsed) {
#ifdef LOOKED_UP_BY_STRING
    return parsed.has("force");
#else
    return parsed.has(forceDefinition.longName);
#endif
}

}  // namespace lectern::cli
