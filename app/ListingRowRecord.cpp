/*
 * Deletes each record the listing allocated, then empties the list.
 */
#include "app/ListingRowRecord.h"

int FreeRowRecords(std::vector<OlmRowRecord*>& records) {
    for (OlmRowRecord*& record : records) {
        delete record;
        record = nullptr;
    }
    records.clear();
    return 1;
}
