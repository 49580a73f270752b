// The folder tree's images (res/tree/folders.png, 18 images of 16 x 16, drawn by
// tools/draw_control_images.py): the tree builder chooses them by folder name, and the tree
// window loads the strip and draws each folder's image by its number, so both take the numbers
// from here. Images 9, 12 and 13 repeat the plain folder and are chosen by no name.
#pragma once

struct FolderTreeImages {
    enum FolderImage : int {
        kImageArchive = 0, // the archive: the tree's root item
        kImageCalendar = 1,
        kImageDrafts = 2,
        kImageInbox = 3,
        kImageJournal = 4,
        kImageNotes = 5,
        kImageOutbox = 6,
        kImageSentItems = 7,
        kImageTasks = 8,
        kImageFolder = 10, // a plain folder: any name without an image of its own
        kImageContacts = 11,
        kImageJunkEmail = 14,
        kImageSearch = 15, // the search folders and the mail views (Large, Unread, Categorized)
        kImageDeletedItems = 16,
        kImageRssFeeds = 17,
        kFolderImageCount = 18,
    };
};
