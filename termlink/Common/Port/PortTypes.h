// The byte-string and string-map types that stand in for the class library's
// reference-counted strings and string maps.
//
// Texts of the link library are byte strings in the caller's code page (field names
// are CP949): nothing here decodes or validates characters, and a byte string may
// hold any byte, including zero.
#pragma once

#include <map>
#include <string>

namespace vst {

using CByteString = std::string;
using CStringMap = std::map<std::string, std::string>;

}  // namespace vst
