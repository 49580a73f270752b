// The fixture of the file viewer's window tests: a frame at the screen's corner holding one
// viewer, shown for the test and destroyed after it.
#pragma once

#include "ui/TessarinStaticViewer.h"

#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

class ViewerFrameTest : public ::testing::Test {
  protected:
    explicit ViewerFrameTest(wxSize size = wxSize(800, 500)) : m_FrameSize(size) {}

    // A test's own SetUp calls this first and stops when it failed.
    void SetUp() override {
        ASSERT_TRUE(controls_test::EnsureApp());
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "viewer", wxPoint(0, 0), m_FrameSize);
        m_pViewer = new CTessarinStaticViewer(m_pFrame);
        m_pFrame->Show();
    }
    void TearDown() override {
        if (m_pFrame != nullptr)
            m_pFrame->Destroy();
        controls_test::Pump(20);
    }

    wxFrame* m_pFrame = nullptr;
    CTessarinStaticViewer* m_pViewer = nullptr;

  private:
    wxSize m_FrameSize;
};
