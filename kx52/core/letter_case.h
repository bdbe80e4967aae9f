// Upper- and lower-case copies of texts (ASCII letters only, as DOS names are compared).
#pragma once

#include <string>
#include <string_view>

std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
