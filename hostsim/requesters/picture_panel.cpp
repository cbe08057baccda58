// The picture requester's panel: the folders and files below the home
// directory, only those of the types the plug-in set (pictures; for an
// animation also video files), with a small preview of the picture under
// the cursor. Return or a second click opens a folder or chooses a file.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "hostsim/gui_input.h"
#include "hostsim/host_state.h"
#include "hostsim/image_codec.h"
#include "hostsim/image_files.h"
#include "hostsim/media_files.h"
#include "hostsim/requesters/requester_panel.h"
#include "hostsim/requesters/requester_windows.h"

namespace {

// Shows a modal browser below the home directory and returns the chosen file as a path relative to
// it. The current folder is a string that is empty at the home and otherwise starts with a slash.
// Entering a folder refills `entries` and the list's rows together, so that the selected row
// indexes both. After a list message the preview is brought up to date, and the panel's loop runs
// again until a file is picked or the user cancels.
constexpr int PREVIEW_WIDTH = 176, PREVIEW_HEIGHT = 132;

// Judges by the text after the last dot, in lower case, so "Clip.MP4" passes and a name without a
// dot does not.
bool isVideoFileName(const std::string& name) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* known : {"avi", "mp4", "mkv", "mov", "webm", "mpg", "mpeg", "m4v"})
        if (extension == known) return true;
    return false;
}

struct Entry {
    std::string name;
    bool folder = false;
};

// The folder's entries the requester offers, folders first, by name.
std::vector<Entry> listFolder(const std::string& fullFolder, bool videos, bool atHome) {
    std::vector<Entry> folders, files;
    // A folder that cannot be opened lists as empty; below the home it still gets its ".." row, so
    // the user can go back.
    if (DIR* dir = opendir(fullFolder.c_str())) {
        while (dirent* d = readdir(dir)) {
            std::string name = d->d_name;
            // This drops "." and ".." along with hidden files; the way up is added by hand below.
            if (name.empty() || name[0] == '.') continue;
            struct stat st;
            // stat follows links, so a link to a folder is offered as a folder and a dangling link
            // is left out.
            if (stat((fullFolder + "/" + name).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) folders.push_back({name, true});
            else if (S_ISREG(st.st_mode) && (isImageFileName(name) || (videos && isVideoFileName(name))))
                files.push_back({name, false});
        }
        closedir(dir);
    }
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<Entry> out;
    // The home itself gets no way up, which keeps the browsing from climbing above it.
    if (!atHome) out.push_back({"..", true});
    out.insert(out.end(), folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

// A small picture of the file: the picture itself or a video's first frame.
bool previewOf(const std::string& path, std::vector<uint32_t>* argb, int* width, int* height) {
    cv::Mat image;
    if (isImageFileName(path)) {
        image = readImage(path, ImageRead::COLOUR);
    } else {
        VideoReader video;
        if (video.open(path)) video.readFrame(0, &image);
    }
    if (image.empty()) return false;
    // The cap of 1.0 keeps small pictures at their own size. A 704 by 264 picture gets min(1,
    // 0.25, 0.5) = 0.25 and becomes 176 by 66. The sizes below are held to at least 1, because a
    // 4000 by 10 strip would otherwise get a height of 0.
    double scale = std::min({1.0, double(PREVIEW_WIDTH) / image.cols, double(PREVIEW_HEIGHT) / image.rows});
    cv::Mat small;
    cv::resize(image, small, cv::Size(std::max(1, int(image.cols * scale)), std::max(1, int(image.rows * scale))), 0, 0,
               cv::INTER_AREA);
    *width = small.cols;
    *height = small.rows;
    argb->resize(size_t(small.cols) * small.rows);
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x) {
            // OpenCV keeps the channels as blue, green, red, so index 2 goes into the red byte.
            cv::Vec3b p = small.at<cv::Vec3b>(y, x);
            (*argb)[size_t(y) * small.cols + x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    return true;
}

}  // namespace

bool askPictureInWindow(const HsPictureQuestion& question, HsPictureAnswer* answer) {
    if (!windowSessionOn()) return false;
    std::string home;
    {
        std::lock_guard<std::mutex> lock(hostMutex());
        home = hostProject().home;
    }
    const bool videos = question.kind == 2;
    const std::string what = question.types == 4 ? "a mask picture" : videos ? "an animation" : "a picture";
    // Starts in the folder of the picture chosen before, when there is one.
    std::string folder, presetName;
    const std::string& preset = question.presetPath;
    // A preset that is not an existing file below the home, or has ".." anywhere in it, is ignored
    // and the panel starts at the home. "/art/cats/a.png" gives the folder "/art/cats" and the
    // name "a.png"; "/a.png" gives the empty folder.
    if (!preset.empty() && preset[0] == '/' && preset.find("..") == std::string::npos && isRegularFile(home + preset)) {
        folder = preset.substr(0, preset.rfind('/'));
        presetName = preset.substr(preset.rfind('/') + 1);
    }

    const int row = panelRowHeight();
    HostPanel panel = openHostPanel(640, 12 * row, "Choose " + what);
    uint32_t where = panelLabel(panel, 0, 0, 640, row, "");
    PanelList list = panelList(panel, 0, row + 4, 440, 11 * row - 4);
    uint32_t name = panelLabel(panel, 456, PREVIEW_HEIGHT + row + 12, 184, row, "");
    std::vector<Entry> entries;
    // Makes `to` the current folder and selects the entry named `select`, or the first row when
    // there is none of that name.
    auto enter = [&](const std::string& to, const std::string& select) {
        folder = to;
        entries = listFolder(home + folder, videos, folder.empty());
        list.rows.clear();
        list.selected = 0;
        // Row numbers mean other entries now, so a click remembered from the old folder must not
        // make the next one a second click.
        list.clicked = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            list.rows.emplace_back(entries[i].folder ? "folder" : "", entries[i].name);
            if (entries[i].name == select) list.selected = int(i);
        }
        setElementText(where, "In " + (folder.empty() ? std::string("the home folder") : folder));
        showList(list);
    };
    // No path equals "-", so the first call draws the box even when the cursor is on a folder and
    // the path is empty.
    std::string shown = "-";
    auto preview = [&] {
        std::string path = entries.empty() || entries[size_t(list.selected)].folder
                               ? ""
                               : home + folder + "/" + entries[size_t(list.selected)].name;
        // Decoding is slow, so it is done only when the path under the cursor changes. A failed
        // decode leaves the size at 0 and shows the bare box.
        if (path == shown) return;
        shown = path;
        std::vector<uint32_t> argb;
        int w = 0, h = 0;
        if (!path.empty()) previewOf(path, &argb, &w, &h);
        showPanelPicture(panel, 456, row + 4, PREVIEW_WIDTH, PREVIEW_HEIGHT, argb, w, h);
        setElementText(name, path.empty() ? "" : entries[size_t(list.selected)].name);
    };
    // Return, OK or a second click: a folder opens, a file is chosen.
    auto pick = [&] {
        if (entries.empty()) return PanelStep::Continue;
        const Entry& e = entries[size_t(list.selected)];
        if (!e.folder) return PanelStep::Accept;
        if (e.name == "..") {
            // Going up from "/art/cats" enters "/art" with "cats" selected; from "/art" the slash
            // is at 0, so the folder becomes empty, which is the home.
            std::string from = folder.substr(folder.rfind('/') + 1);
            enter(folder.substr(0, folder.rfind('/')), from);
        } else {
            // `e` refers into `entries`, which enter() replaces; the new path is built before
            // that, and `e` is not used afterwards.
            enter(folder + "/" + e.name, "");
        }
        preview();
        return PanelStep::Continue;
    };
    enter(folder, presetName);
    preview();
    bool accepted = false;
    for (;;) {
        // True comes from the OK button or from a second click on a file. In the latter case
        // pick() runs again below and accepts the same file, as it changes nothing for files.
        bool ok = runHostPanel(panel, [&](const GuiMessage& m) {
            int moved = listMessage(list, m);
            preview();
            return moved == 2 ? pick() : PanelStep::Continue;
        });
        if (!ok) break;
        // OK on a folder opens it; on a file it chooses.
        if (pick() == PanelStep::Accept) {
            accepted = true;
            break;
        }
    }
    *answer = HsPictureAnswer();
    answer->accept = accepted;
    // pick() accepted, so `entries` is not empty and the selected one is a file.
    if (accepted) answer->path = folder + "/" + entries[size_t(list.selected)].name;
    closeHostPanel(panel);
    return true;
}
