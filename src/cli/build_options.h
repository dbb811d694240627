#pragma once
// The long names of lectern build's options, for its definitions and every lookup of them: a
// misspelt name is a compile error rather than an option that is never found. lint, show,
// snapshot and html take these options as well.

#include "cli/arguments.h"
#include "cli/output_options.h"

namespace lectern::cli::buildOption {

constexpr OptionName output = outputOption::output;
constexpr OptionName title{"title"};
constexpr OptionName notice{"notice"};
constexpr OptionName force = outputOption::force;
constexpr OptionName encoding{"encoding"};
constexpr OptionName plain{"plain"};
constexpr OptionName markup{"markup"};
constexpr OptionName replace{"replace"};
constexpr OptionName tabs{"tabs"};
constexpr OptionName codePage{"code-page"};
constexpr OptionName colour{"colour"};
constexpr OptionName directVideo{"direct-video"};
constexpr OptionName restrictKeys{"restrict-keys"};
constexpr OptionName autoScroll{"auto-scroll"};
constexpr OptionName bookmark{"bookmark"};
constexpr OptionName search{"search"};
constexpr OptionName column{"column"};
constexpr OptionName saveAs{"save-as"};
constexpr OptionName footer{"footer"};
constexpr OptionName insertMode{"insert-mode"};

}  // namespace lectern::cli::buildOption
