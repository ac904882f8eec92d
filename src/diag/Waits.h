#pragma once
#include <cstdint>

// Waits that keep the window alive; both go through app().clock (GUI thread).

// Waits ms milliseconds in steps of 100 ms, each a sleep followed by a pump; a remainder below 100 ms
// is one last, shorter step. Nothing happens for ms <= 0.
void waitMs(int ms);

// Waits until the tick counter has moved on by ms milliseconds (wrap-around of the 32-bit counter
// handled), pumping and sleeping in steps of at most 10 ms so the loop does not spin the processor.
void waitTicks(int ms);
