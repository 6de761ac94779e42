// The files to delete if the program ends here: what a program makes for one run only (a
// report's work file and index) and must not leave behind when it is ended from outside (a
// hang-up, a terminate, an interrupt). The program lists them while they exist; the one owner
// of the end signals, the terminal host, deletes them on its way out. The list is plain
// storage, so a signal handler may read it at any moment.
#pragma once
#include <string_view>

namespace dos {

// Lists the file of DOS name `name`, resolved now in the current directory (an existing file
// whatever its case, else the name as given). False when it cannot be listed: a name that
// is not plain, or a list already full. A name listed again stands for what it resolves to now.
bool DeleteIfEndedHere(std::string_view name);
// Takes the file of `name` off the list: the program deletes it, or keeps it, itself.
void KeepIfEndedHere(std::string_view name);
// Deletes every listed file and empties the list. Safe in a signal handler: it only reads
// the list and unlinks.
void DeleteEndFiles();

}  // namespace dos
