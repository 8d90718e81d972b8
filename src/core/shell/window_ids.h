// The windows of the system, by the names of the public variables that hold
// them. The window registry knows each window by this name, its position
// record ("y", user, name) is kept under it, and an opener that passes its own
// name as the mode says who called. Every place that names a window takes the
// name from here, so a misspelt name does not build.
#pragma once

namespace zentavo::core::window {

inline constexpr char oscd[] = "oscd";    // schedule main window (class `schedule`)
inline constexpr char owpt[] = "owpt";    // working project window (`wproject`)
inline constexpr char oapt[] = "oapt";    // project template window (`aproject`)
inline constexpr char otpe[] = "otpe";    // template step and resource editor (`atype`)
inline constexpr char obtp[] = "obtp";    // running project registered as a template (`btype`)
inline constexpr char otpu[] = "otpu";    // standard unit price lookup (`stpu`)
inline constexpr char obmd[] = "obmd";    // memo search (`sbmd`)
inline constexpr char obtd[] = "obtd";    // daily work search (`sbtd`)
inline constexpr char obdr[] = "obdr";    // diary search (`sbdr`)
inline constexpr char oept[] = "oept";    // plan period editor (`editpjt`)
inline constexpr char opdr[] = "opdr";    // daily report printing (`dayreports`)
inline constexpr char cstmr[] = "cstmr";  // customer card (`customer`)
inline constexpr char ltmw[] = "ltmw";    // telephone, e-mail and web dialog (`tmw`)
inline constexpr char ombs[] = "ombs";    // anniversary editor (`memorial`)

}  // namespace zentavo::core::window
