#pragma once

namespace zr {

// What a parameter value must be to reach the camera unchanged. A command
// carries three data bytes; a Common-area row whose range makes it two bytes
// wide travels in two of them (most significant first), every other row in
// all three. Negative values never travel.
//
// area is the row's area code (read or write), min and max its range as the
// parameter table stores it: the same inputs that decide the byte order.
int LargestWireValue(int area, int min, int max);
bool ValueTravels(int area, int min, int max, int value);

} // namespace zr
