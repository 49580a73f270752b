// The field coder of values with parameters (Content-Type, Content-Disposition): ";" ends an
// item, after which an encoded value continues on a new line.
#pragma once

#include "mime/FieldCodeBase.h"

class CFieldCodeParameter : public CFieldCodeBase {
  public:
    bool IsFieldDelimiter(unsigned char c) const override { return c == ';'; }
};
