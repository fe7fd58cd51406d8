// The one error the program lets reach the player: a number too long to
// convert. Its message is Windows-1251 text.
#pragma once

#include <stdexcept>

#include "text/cp1251.h"

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const Text& message) : std::runtime_error(message) {}
};
