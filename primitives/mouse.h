// Mouse services: the thin layer over the mouse driver. MouseReset finds out once whether a
// driver and a mouse are present; without one every other operation does nothing or returns
// zeros, so callers never test for the mouse themselves.
#pragma once
#include <cstdint>
#include <string>

namespace prim {

void MouseReset(int16_t& status);
void MouseShow();
void MouseHide();
void MouseGetPosition(int16_t& x, int16_t& y, int16_t& buttons);
void MouseGetPresses(int16_t button, int16_t& status, int16_t& presses, int16_t& x, int16_t& y);
void MouseLimitToRect(int16_t top, int16_t left, int16_t bottom, int16_t right);
void MouseSetPointerColors(int16_t foreground, int16_t background);
int16_t MouseDriverStateSize();
// The state is kept in the characters of a text, as the callers hold it.
int16_t MouseSaveDriverState(std::string& state);
int16_t MouseRestoreDriverState(const std::string& state);

}  // namespace prim
