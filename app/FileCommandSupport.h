// What the commands that write a file (Export, Log, snapshot Save) share: the box that tells the
// user, the save dialog that asks for the target, and the creation of the target and the sink
// that writes into it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class CFile;
class CFileException;
class CMainFrameBase;

namespace qolm {

// A box owned by the main window, with the application title and the information icon.
int InformUser(CMainFrameBase& frame, const std::u16string& text);

// The save dialog owned by the main window, with its filter and default extension; replacing an
// existing file is confirmed. False on Cancel.
bool AskSavePath(CMainFrameBase& frame, const char16_t* filter, const char16_t* extension,
                 std::u16string& path);

// Creates the file, or truncates it, for reading and writing without sharing.
bool CreateTargetFile(CFile& file, const std::u16string& path, CFileException* error = nullptr);

// A byte sink that writes into the open file (CFileException when a write fails).
std::function<void(const void*, std::size_t)> WriteInto(CFile& file);

} // namespace qolm
