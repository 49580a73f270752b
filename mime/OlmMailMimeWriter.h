// The message writer's limits, and the writer with its attachment budget given.
#pragma once

#include <cstdint>
#include <string>

class CFile;
class COlmItemReader;
struct OlmMailRecord;

// The attachment content that one message holds at most, all its attachments together (40 MB;
// each attachment also stays below the 30 MB of SetContent). The attachments are taken in their
// order: one whose content no longer fits in what is left is listed without it, like one of
// 30 MB or more, and is not read. Without such a bound a small archive can name one member
// hundreds of times and make a message of gigabytes. 40 MB in base64 lines take 57.4 MB, so a
// message within the budget stays readable by the preview pane (64 MB) with room for its body.
constexpr std::uint64_t kMimeMaxAttachmentTotal = 40u << 20;

// COlmItemReader::WriteMailAsMime with attachmentBudget in place of kMimeMaxAttachmentTotal.
int WriteMailAsMimeWithinBudget(COlmItemReader& reader, OlmMailRecord* record,
                                const std::u16string& path, std::uint64_t searchStart,
                                const std::u16string& olmPath, std::uint64_t attachmentBudget,
                                bool mboxMode = false, CFile* mboxFile = nullptr);
