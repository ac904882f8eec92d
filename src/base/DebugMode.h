#pragma once

// HasDebugMarker: the first marker file exists in the debug root.
bool HasDebugMarker();
// IsDebugMode: the run's debug mode; first switched on when both marker files exist, so debug mode is on
// when the user accepted the start-up prompt or when both markers are present.
bool IsDebugMode();
