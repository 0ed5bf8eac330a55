// The texts the sample family's resource library carries beside the
// module's own string table, authored here as data: the names of the
// family's trays and bins (which its device model names by string id), and
// the texts the pages ask the resource library for that the
// module's table leaves to it (the about box's lines, the notices of the
// custom paper and watermark dialogs, the quick-set names reserved for the
// duplex accessory). The host builds the library from both tables.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "resources/StringTable.h"

// The entries, grouped by what they name.
const StringTableEntry* FamilyStringTableEntries(size_t* count);
// The module's table and the family's texts, as the platform's module table
// takes them: the resource library's strings.
const std::map<UINT, std::u16string>& ResourceLibraryStrings();
