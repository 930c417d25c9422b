// Picture names and the file names they are kept under. The program keeps a
// name as at most 7 Latin-1 characters, a byte each, as the name field shows
// them; the file system sees the same characters in UTF-8, so that a file
// manager, a shell and the browser's runtime read them as typed. A name of
// plain ASCII is its own file name, byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace paint16 {

// The file name of the picture `name`: its Latin-1 characters in UTF-8.
std::string file_name_for(std::string_view name);

// The name the program gives the file `file_name`: its UTF-8 characters in
// Latin-1; a file name that is not UTF-8 (Latin-1 bytes, as the program
// wrote them up to 0.2.0) as its bytes are. None when it holds a character
// beyond Latin-1, which no name can hold.
std::optional<std::string> name_for_file(std::string_view file_name);

// Where the program up to 0.2.0 kept the picture `name`: the Latin-1 bytes
// themselves, when they differ from file_name_for(name). None in the
// browser, whose runtime reads every file name as UTF-8.
std::optional<std::string> earlier_file_name_for(std::string_view name);

}  // namespace paint16
