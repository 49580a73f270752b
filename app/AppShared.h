// The values that every part of the program shares through the application object: the running
// flag (inside the job runner), the chosen OLM file, the chosen temporary folder and the look.
#pragma once

#include "app/JobRunner.h"

#include <string>

struct CAppShared {
    int m_nAppLook = 0;          // identifier of the look (210 to 215); the frame stores 215
    CJobRunner m_Jobs;           // holds m_bRunning and the workers of the long jobs
    std::u16string m_strOlmPath; // OLM file chosen in the file-setting or search dialog
    std::u16string
        m_strTempPath; // temporary folder chosen in the file-setting dialog; empty: system's

    void SetRunning(int value) { m_Jobs.SetRunning(value); }
    int IsRunning() const { return m_Jobs.IsRunning(); }
};
