// The process-wide list from which child parts are made by media type. Nothing registers a
// type in this program, so every part is a plain CMimeBody; the list stays for entities that may
// want a class of their own.
#pragma once

class CMimeBody;

using MimeBodyFactory = CMimeBody* (*)();

// Removes every entry named name (without case), then appends the pair when factory is not null.
void RegisterMediaType(const char* name, MimeBodyFactory factory);

// A new part for the media type: the first matching entry's, else a plain CMimeBody. A null or
// empty type stands for "text". The caller owns the result.
CMimeBody* CreateBodyForMediaType(const char* mediaType);
