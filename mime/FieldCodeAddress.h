// The field coder of address lists (From, To, Cc, Bcc, Reply-To and their Resent- forms): "," and
// ":" end an item, after which an encoded value continues on a new line.
#pragma once

#include "mime/FieldCodeBase.h"

class CFieldCodeAddress : public CFieldCodeBase {
  public:
    bool IsFieldDelimiter(unsigned char c) const override { return c == ',' || c == ':'; }
};
