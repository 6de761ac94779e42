// DOS file names in the current directory: a name is looked up without regard to case, so
// "VELMHIST.Frm" finds VELMHIST.FRM. Names that would leave the current directory (a path
// separator, a drive, "..") are refused: the system only ever names files of its own
// directory.
#pragma once
#include <string>
#include <string_view>

namespace dos {

constexpr int kOk = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;

// True for a plain name of the current directory.
bool IsPlainName(std::string_view name);

// The host path of DOS name `name`: the existing file whose name matches without regard to
// case (an exact match first), else the name as given, for creating it. Returns kOk, or
// kPathNotFound for a name that is not plain, kFileNotFound for an empty name.
int ResolveName(std::string_view name, std::string& hostPath);

// True when a file of that name exists (any case).
bool NameExists(std::string_view name);

}  // namespace dos
