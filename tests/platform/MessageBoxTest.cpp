/*
 * Tests the message box calls. SetMessageBoxHandler installs a function that answers each box and
 * returns the handler it replaced, and passing nullptr restores the default, which answers IDNO to
 * a yes-or-no box and IDOK to an OK box. ShowMessageBoxWhile asks only while its state function
 * returns true. Each test puts the previous handlers back, so later tests see the handlers they
 * had before.
 */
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
    // kApplicationTitle reaches the handler as the caption, and the text and type reach it
    // unchanged.
    EXPECT_EQ(IDYES,
              ShowMessageBox(nullptr, u"question", kApplicationTitle, MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(u"question", seenText);
    EXPECT_EQ(u"Quillmorn OLM to PST(Demo)", seenCaption);
    EXPECT_EQ(unsigned(MB_YESNO | MB_ICONQUESTION), seenType);
    SetMessageBoxHandler(previous);
}

TEST(MessageBox, DefaultHandlerDeclinesQuestionsSoUnattendedRunsNeverProceed) {
    auto previous = SetMessageBoxHandler(nullptr);
    EXPECT_EQ(IDNO, ShowMessageBox(nullptr, u"Do you want to close the application?",
                                   kApplicationTitle, MB_YESNO));
    // A box with only an OK button gets IDOK from the default handler.
    EXPECT_EQ(IDOK, ShowMessageBox(nullptr, u"note", kApplicationTitle, MB_OK));
    SetMessageBoxHandler(previous);
}

// Without a handler of its own, a box about a passing state is an ordinary box asked only while
// the state holds, and its answer counts only if the state still holds once it has closed.
TEST(MessageBox, BoxWhileAStateHoldsAnswersCancelOnceItHasPassed) {
    const struct {
        const char* name;
        bool holdsBefore;
        bool holdsAfter;
        bool shown;
        int answer;
    } cases[] = {
        {"holds throughout", true, true, true, IDYES},
        {"passed while the box was open", true, false, true, IDCANCEL},
        {"passed before the box", false, false, false, IDCANCEL},
    };
    for (const auto& c : cases) {
        bool holds = c.holdsBefore;
        bool shown = false;
        // With the while-handler cleared, ShowMessageBoxWhile falls back to the ordinary handler
        // installed just below.
        auto previousWhile = SetMessageBoxWhileHandler(nullptr);
        auto previous = SetMessageBoxHandler(
            [&](void*, const std::u16string&, const std::u16string&, unsigned) {
                shown = true;
                // The state changes inside the handler, which stands for the job ending while the
                // box is open.
                holds = c.holdsAfter; // the job ends while the user reads
                return IDYES;
            });
        // When the state no longer holds before the box, no box is shown and the answer is
        // IDCANCEL. When it holds before but not after, the box is shown, but its IDYES is
        // replaced by IDCANCEL.
        EXPECT_EQ(ShowMessageBoxWhile(nullptr, u"Stop?", kApplicationTitle, MB_YESNO,
                                      [&] { return holds; }),
                  c.answer)
            << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        SetMessageBoxHandler(previous);
        SetMessageBoxWhileHandler(previousWhile);
    }
}
