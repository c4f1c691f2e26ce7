#ifndef TINDRAL_IPC_FLOAT_TEXT_H_
#define TINDRAL_IPC_FLOAT_TEXT_H_

#include <string>

namespace tindral::ipc {

// Floats as replies write them: the shortest digits that read back to the
// same value in the value's own precision; plain form ("1.0", "0.00001")
// while the first significant digit's decimal exponent lies in -5..15 for a
// double and -6..12 for a float, exponent form ("1e+16", "1.5e-7") outside.
// Zero is "0.0". A non-finite value is "null".
void append_json_double(std::string& out, double value);
void append_json_float(std::string& out, float value);

// A double in plain form whatever its size, always with a decimal point
// ("5.0", "100000000000000000000.0"), as the argument readers describe a
// received number. Non-finite values read "NaN", "inf" or "-inf".
std::string plain_decimal_text(double value);

}  // namespace tindral::ipc

#endif  // TINDRAL_IPC_FLOAT_TEXT_H_
