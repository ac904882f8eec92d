#pragma once

// Debug mode is reached through two marker files: the first in the per-user debug root (DebugRoot), the
// second beside the executable. Their presence, never their content, counts. Debug mode needs both (or the
// first plus an accepted start-up prompt). The debug root is $XDG_DATA_HOME/printer-utility/debug/
// (normally ~/.local/share/printer-utility/debug/), a per-user folder.
inline constexpr char kDebugRootName[] = "printer-utility/debug/";
inline constexpr char kDebugMarker1[] = "DebugMode.txt";
inline constexpr char kDebugMarker2[] = "DebugMode2.txt";
