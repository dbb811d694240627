// Key scripts: keystrokes by the names the emulated PC knows them by, and the tick each is due at.

#include "support/key_script.h"

#include <stdexcept>

#include "platform/pc/key_names.h"

namespace lectern::testing {

// Turns key names and text into the timed keystrokes a machine is fed. The KeyScript methods
// return the script itself so that calls can be chained, and they share one due tick, which starts
// at 0: at and after change it for the keys added later, not for those already there. scriptOf
// builds on the same methods, and an unknown name ends in the exception thrown here.
Keystroke namedKey(std::string_view name) {
    if (std::optional<Keystroke> key = pc::keystrokeNamed(name))
        return *key;
    std::optional<std::string> nearest = pc::nearestKeyName(name);
    throw std::invalid_argument("no key is named " + std::string(name) +
                                (nearest ? "; did you mean " + *nearest + "?" : std::string()));
}

KeyScript& KeyScript::press(std::string_view name, int times) {
    for (int count = 0; count < times; ++count)
        press(namedKey(name));
    return *this;
}

KeyScript& KeyScript::press(Keystroke keystroke) {
    keys_.push_back(pc::ScriptedKey{keystroke, dueTick_});
    return *this;
}

KeyScript& KeyScript::type(std::string_view text) {
    for (char character : text)
        press(pc::typedKeystroke(character));
    return *this;
}

KeyScript& KeyScript::at(uint32_t tick) {
    dueTick_ = tick;
    return *this;
}

KeyScript& KeyScript::after(uint32_t ticks) {
    // Counts from the current due tick: at(5), then after(3), makes the next keys due at 8.
    dueTick_ += ticks;
    return *this;
}

KeyScript& KeyScript::endAt(uint32_t tick) {
    endTick_ = tick;
    return *this;
}

KeyScript scriptOf(std::string_view keys) {
    KeyScript script;
    size_t start = 0;
    while (start < keys.size()) {
        size_t end = keys.find(' ', start);
        std::string name(keys.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // A lone "N" stays a plain key; only a digit after it makes a go-to-line. "N281" presses
        // N, types 2, 8 and 1, and presses Enter.
        if (name.size() > 1 && name[0] == 'N' && std::isdigit(static_cast<unsigned char>(name[1])))
            script.press("N").type(name.substr(1)).press("Enter");
        else if (auto times = name.find('*'); times != std::string::npos)
            script.press(name.substr(0, times), std::stoi(name.substr(times + 1)));
        else
            script.press(name);
        start = end == std::string_view::npos ? keys.size() : end + 1;
    }
    return script;
}

}  // namespace lectern::testing
