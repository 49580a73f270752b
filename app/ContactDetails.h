// The Name/Value rows the preview shows for a contact (a fixed table of 66 labelled rows) and for a
// contact group (one row per member), made from the item reader's contact record.
#pragma once

#include "olm/OlmRecords.h"

#include <string>
#include <vector>

struct ContactDetailRow {
    std::u16string Name;
    std::u16string Value;
};

// The 66 rows of a contact, in display order; an unset field gives an empty value.
std::vector<ContactDetailRow> ContactDetailRows(const OlmContactRecord& contact);

// One row per member of a group (name; type, a comma, address), in member order; none when the
// group has no member list.
std::vector<ContactDetailRow> GroupMemberRows(const OlmContactRecord& group);

// A birthday or anniversary as "%Y,%m,%d" of its local calendar date; empty for no date;
// "Invalid DateTime" for a year from 1900 to 1969 or after 3000, or a value that cannot be
// converted. A year before 1900 shows the local date of 1970-01-01 00:00:00 UTC.
std::u16string FormatContactDate(const FILETIME* date);
