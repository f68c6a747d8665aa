// Base64 (RFC 4648, standard alphabet, padded) for the data-set streams in a project file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/text.h"

namespace frame {

std::string EncodeBase64(const com::Bytes& bytes);
// Strict: blanks and line breaks are skipped, anything else outside the alphabet, a wrong padding or
// a length that is not a multiple of four gives nullopt.
std::optional<com::Bytes> DecodeBase64(std::string_view text);

}  // namespace frame
