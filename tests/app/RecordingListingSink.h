// A listing sink that keeps what the listing sent, in order, for tests.
#pragma once

#include "app/FolderListing.h"
#include "platform/TextConv.h"

#include <string>
#include <vector>

// Keeps each row it is sent and a line per call in events. A test can check both the rows and the
// order of clears, progress steps, captions and log lines.
class CRecordingListingSink : public IListingSink {
  public:
    void ClearRows() override {
        rows.clear();
        events.push_back("clear");
    }
    void AddRow(CItemGridModel::Row row) override {
        // The row is copied whole, but its data pointer still points at a record the sink never
        // frees.
        rows.push_back(row);
        events.push_back("row");
    }
    void ShowProgress(bool show) override { events.push_back(show ? "show" : "hide"); }
    void SetProgressRange(std::uint64_t lower, std::uint64_t upper) override {
        events.push_back("range " + std::to_string(lower) + " " + std::to_string(upper));
    }
    void SetProgressPos(std::uint64_t position) override {
        events.push_back("pos " + std::to_string(position));
    }
    void SetCaption(const std::u16string& text) override {
        events.push_back("caption " + Utf16ToUtf8(text));
    }
    void AppendLog(const std::u16string& line) override {
        events.push_back("log " + Utf16ToUtf8(line));
    }

    // Reads the row's data as an OlmRowRecord. at() throws when the row is past the end.
    const OlmRowRecord& Record(std::size_t row) const {
        return *static_cast<const OlmRowRecord*>(rows.at(row).data);
    }
    std::string Cell(std::size_t row, int column) const {
        return Utf16ToUtf8(rows.at(row).cells.at(column).text);
    }
    int Image(std::size_t row, int column) const { return rows.at(row).cells.at(column).image; }
    // "entry kind ordinal" of each row.
    std::vector<std::string> Records() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const OlmRowRecord& r = Record(i);
            // Kind is written as its number. Example: entry 2, kind 0, ordinal 1 gives "2 0 1".
            out.push_back(std::to_string(r.EntryIndex) + " " + std::to_string(int(r.Kind)) + " " +
                          std::to_string(r.Ordinal));
        }
        return out;
    }
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : events) {
            // compare clips the count to the event's length, so an event shorter than the prefix
            // never matches. The prefix "log" keeps only lines starting with "log".
            if (e.compare(0, prefix.size(), prefix) == 0)
                out.push_back(e);
        }
        return out;
    }

    std::vector<CItemGridModel::Row> rows;
    std::vector<std::string> events;
};
