// The field coder of free text (Subject, Comments, Content-Description): the whole value is one
// word, so a value with non-ASCII bytes becomes encoded words as a whole.
#pragma once

#include "mime/FieldCodeBase.h"

class CFieldCodeText : public CFieldCodeBase {
  public:
    int GetInitialScanState() const override { return kScanStateWholeValue; }
};
