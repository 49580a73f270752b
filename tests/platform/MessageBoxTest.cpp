#include "platform/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, InstalledHandlerSeesTextCaptionAndTypeAndAnswers) {
    std::u16string seenText, seenCaption;
    unsigned seenType = 0;
    auto previous = SetMessageBoxHandler(
        [&](void*, const std::u16string& text, const std::u16string& caption, unsigned type) {
            seenText = text;
            seenCaption = caption;
            seenType = type;
            return IDYES;
        });
    EXPECT_EQ(IDYES, AppMessageBox(u"question", MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(u"question", seenText);
    EXPECT_EQ(u"Quillmorn OLM to PST(Demo)", seenCaption);
    EXPECT_EQ(unsigned(MB_YESNO | MB_ICONQUESTION), seenType);
    SetMessageBoxHandler(previous);
}

TEST(MessageBox, DefaultHandlerDeclinesQuestionsSoUnattendedRunsNeverProceed) {
    auto previous = SetMessageBoxHandler(nullptr);
    EXPECT_EQ(IDNO, AppMessageBox(u"Do you want to close the application?", MB_YESNO));
    EXPECT_EQ(IDOK, AppMessageBox(u"note", MB_OK));
    SetMessageBoxHandler(previous);
}
