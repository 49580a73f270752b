// The product's name, the one place it is spelt. The box caption below the window layer, the
// window titles, the report, the log file and the help file name all start with it; a macro, so
// that a text that starts or ends with it is still one literal, narrow or UTF-16
// (u"" QOLM_PRODUCT_NAME u"(Demo)").
#pragma once

#define QOLM_PRODUCT_NAME "Quillmorn OLM to PST"
