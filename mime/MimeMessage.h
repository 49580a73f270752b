// The top-level entity of a message, with setters for the message's own header fields.
#pragma once

#include "mime/MimeBody.h"

#include <cstdint>

class CMimeMessage : public CMimeBody {
  public:
    ~CMimeMessage() override = default;

    void SetFrom(const char* value, const char* charset = nullptr) {
        SetFieldValue("From", value, charset);
    }
    void SetTo(const char* value, const char* charset = nullptr) {
        SetFieldValue("To", value, charset);
    }
    void SetCC(const char* value, const char* charset = nullptr) {
        SetFieldValue("CC", value, charset);
    }
    void SetBCC(const char* value, const char* charset = nullptr) {
        SetFieldValue("BCC", value, charset);
    }
    void SetSubject(const char* value, const char* charset = nullptr) {
        SetFieldValue("Subject", value, charset);
    }
    // Sets Date from a local calendar time: "Tue, 20 May 2014 09:05:07 +0530", the offset being
    // the zone's true offset at that instant. No field when the time cannot be represented.
    void SetDate(int year, int month, int day, int hour, int minute, int second);
    // The same for an instant (seconds since 1970): its local clock and the zone's offset then.
    // Unlike the calendar form, the hour that occurs twice when summer time ends is not ambiguous.
    void SetDate(std::int64_t instant);
};
