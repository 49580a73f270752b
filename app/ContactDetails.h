// The Name/Value rows the preview shows for a contact (a fixed table of 66 labelled rows) and for a
// contact group (one row per member), made from the item reader's contact record.
#pragma once

#include "olm/OlmRecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct ContactDetailRow {
    std::u16string Name;
    std::u16string Value;
};

// Appends the 66 rows of a contact to the Name/Value list, in display order; an unset field gives
// an empty value. Returns 1.
int FillContactDetails(const OlmContactRecord& contact, std::vector<ContactDetailRow>& list);

// Appends one row per member of a group (name; type, a comma, address), in member order; none
// when the group has no member list. Returns 1.
int FillGroupMembers(const OlmContactRecord& group, std::vector<ContactDetailRow>& list);

// The log line of a group preview whose member list kept only its first members: the group's
// name and how many members were left out.
std::u16string MembersLeftOutLine(const std::u16string& groupName, std::uint64_t leftOut);

// A birthday or anniversary as "%Y,%m,%d" of its local calendar date; empty for no date;
// "Invalid DateTime" for a year from 1900 to 1969 or after 3000, or a value that cannot be
// converted. A year before 1900 shows the local date of 1970-01-01 00:00:00 UTC.
std::u16string FormatContactDate(const FILETIME* date);
