#pragma once
// The long names of lectern build's options, for its definitions and every lookup of them: a
// misspelt name is a compile error rather than an option that is never found. lint, show,
// snapshot and html take these options as well.

namespace lectern::cli::buildOption {

constexpr char output[] = "output";
constexpr char title[] = "title";
constexpr char notice[] = "notice";
constexpr char force[] = "force";
constexpr char encoding[] = "encoding";
constexpr char plain[] = "plain";
constexpr char markup[] = "markup";
constexpr char replace[] = "replace";
constexpr char tabs[] = "tabs";
constexpr char codePage[] = "code-page";
constexpr char colour[] = "colour";
constexpr char directVideo[] = "direct-video";
constexpr char restrictKeys[] = "restrict-keys";
constexpr char autoScroll[] = "auto-scroll";
constexpr char bookmark[] = "bookmark";
constexpr char search[] = "search";
constexpr char column[] = "column";
constexpr char saveAs[] = "save-as";
constexpr char footer[] = "footer";
constexpr char insertMode[] = "insert-mode";

}  // namespace lectern::cli::buildOption
