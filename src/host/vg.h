/* The host's GUI library (the parts in use so far). */
#ifndef HOST_VG_H
#define HOST_VG_H

#include "host_common.h"
#include "res.h"

/* RGB in the form R<<24 | G<<16 | B<<8 | A to a colour pixel word, and back. */
HOST_API uint32_t vgRGB2YUV(uint32_t rgba);
HOST_API uint32_t vgYUV2RGB(uint32_t yuva);

/* Screen metrics: the host screen's size in pixels, and a pixel aspect
 * (x 1000); `which` 4 asks for the display's. */
HOST_API int16_t vgGetScreenWidth(void);
HOST_API int16_t vgGetScreenHeight(void);
HOST_API int vgGetPixelAspect(int which);
/* The busy pointer while the plug-in works, and back to the standard one. */
HOST_API void vgBusyPointer(void);
HOST_API void vgStandardPointer(void);

/* The monitor the GUI draws on: 1 an RGB565 screen, 2 a UYVY 4:2:2 screen.
 * GUI text buffers have the pixel format of this monitor. */
HOST_API int vgGetDefaultMonitor(void);

/* A catalog picture scaled by the GUI for showing at `size` pixels (its
 * larger side), with GUI resource pixels (0xAARRGGBB words, the pixels of an
 * OpImage of kind 0x62). Owned by the catalog; NULL when the picture is
 * missing. The overlay passes flags 0 and mode 4. */
typedef struct GuiResPicture {
    uint16_t width;
    uint16_t height;
    uint32_t* pixels;
} GuiResPicture;
HOST_API GuiResPicture* vgGetScaledResImage2(ResImages* images, int number, int size, int flags, int mode);

/* ---- Panels, gadgets and messages ---------------------------------------
 * A request window (vreq.h) owns a panel; panels hold child panels and
 * gadgets ("elements"). Coordinates are pixels relative to the parent
 * panel. Element ids are unique for the host's whole session. */
#include "lst.h"
#include "msgq.h"

typedef struct GuiPanel GuiPanel;

/* One GUI message as the host delivers it; 44 bytes, no pointers. */
enum {
    GUI_MSG_KEY = 1,
    GUI_MSG_POINTER_MOVE = 2,
    GUI_MSG_BUTTON = 3,
    GUI_MSG_GADGET = 4,
    GUI_MSG_IGNORED = 5,
    GUI_MSG_CLOSE = 6,
    GUI_MSG_CLOSE_OTHER = 7
};
enum { GUI_KEY_RELEASED = 0x800 };
enum { GUI_SLIDER_PRESS = 1, GUI_SLIDER_MOVE = 2, GUI_SLIDER_RELEASE = 3, GUI_SLIDER_CANCEL = 4 };
/* The host's special key codes (low 16 bits of a key). */
enum {
    GUI_KEY_TAB = 0xE001,
    GUI_KEY_BACKSPACE = 0xE002,
    GUI_KEY_DELETE = 0xE003,
    GUI_KEY_CONFIRM = 0xE004,
    GUI_KEY_UP = 0xE005,
    GUI_KEY_DOWN = 0xE006,
    GUI_KEY_LEFT = 0xE007,
    GUI_KEY_RIGHT = 0xE008,
    GUI_KEY_INSERT = 0xE009,
    GUI_KEY_HOME = 0xE00A,
    GUI_KEY_END = 0xE00B,
    GUI_KEY_PAGE_UP = 0xE00C,
    GUI_KEY_PAGE_DOWN = 0xE00D,
    GUI_KEY_ESCAPE = 0xE011,
    GUI_KEY_F1 = 0xE012, /* F1 .. F12 are 0xE012 .. 0xE01D */
    GUI_KEY_F11 = 0xE01C
};
/* Modifier bits above the key code: the stand-in reads 0x10000 and
 * 0x80000000 as Shift, 0x20000 as Ctrl, 0x100000 and 0x40000000 as Alt. */
enum { GUI_MOD_SHIFT = 0x10000, GUI_MOD_CTRL = 0x20000, GUI_MOD_ALT = 0x100000, GUI_MOD_ALT2 = 0x40000000 };
#define GUI_MOD_SHIFT2 0x80000000u

typedef struct GuiMessage {
    uint16_t type;
    uint16_t hostWords[5];
    union {
        struct {
            uint16_t code;
            uint16_t qualifier;
        } key; /* type 1 */
        struct {
            uint16_t x;
            uint16_t y;
        } move; /* type 2 */
        struct {
            uint16_t number;
            uint16_t x;
            uint16_t y;
        } button; /* type 3 */
        struct {  /* type 4 */
            int32_t element;
            uint16_t subType;
            uint16_t reserved;
            int32_t value;
        } gadget;
    };
    uint8_t hostBytes[20];
} GuiMessage;
#ifdef __cplusplus
static_assert(sizeof(GuiMessage) == 44, "a GUI message is 44 bytes");
#else
_Static_assert(sizeof(GuiMessage) == 44, "a GUI message is 44 bytes");
#endif

/* Waits for the next message of the newest open request window's queue and
 * copies it; `timeout` -1 waits without limit, 0 does not wait. Answers the
 * number of bytes delivered (44), or -1 when nothing came within the
 * timeout or the receive failed (the message is then left as it was). When no more input will come (scripted input used
 * up) it delivers a close message, so a caller never waits forever. */
HOST_API int vgMsgQReceive(GuiMessage* message, int timeout);
/* The queue vgMsgQReceive reads now, NULL without an open window. */
HOST_API MsgQ* vgGetOutputMsgQ(void);

/* Shows a slider value: writes the 16-bit text for `value` into `text`
 * (room for at least 32 characters). */
typedef void (*GuiValueDisplay)(int32_t value, char16_t* text);
/* The value as a time text (25 frames a second): "HH:MM:SS:FF", or
 * "MMM.SS:FF" when vgGetTimeCodeType answers 1. */
HOST_API void vgSliderCallbackFramesTime(int32_t frames, char16_t* text);
/* 0 for hours:minutes:seconds:frames, 1 for minutes.seconds:frames. */
HOST_API int vgGetTimeCodeType(void);

/* Extra settings for the next gadget made with it; zeroed by
 * vgAllocGadExt. The host copies what it needs when the gadget is made. */
typedef struct GadgetExtension {
    const char16_t* caption; /* a caption drawn left of the gadget */
    int16_t captionWidth;    /* room for the caption, 0: measured */
    int16_t reserved;
    GuiValueDisplay display;   /* sliders: shows the value, NULL: the format */
    const void* secondPicture; /* image buttons: a CatalogPicture shown while pressed */
    uint32_t choice;           /* check boxes: 1 joins the exclusive group of the
                                  check boxes made just before with choice 1 */
} GadgetExtension;
HOST_API GadgetExtension* vgAllocGadExt(void);
HOST_API void vgFreeGadExt(GadgetExtension* extension);

/* A popup entry as the caller lists it (44 bytes in the host's layout); the
 * host copies the entries, so the caller may free them after vgAddPopup. */
enum { GUI_POPUP_TEXT = 0x201, GUI_POPUP_PICTURE = 0x102, GUI_POPUP_PICTURE_WIDE = 0x202 };
typedef struct PopupEntry {
    ListNode node;
    uint32_t kind;       /* GUI_POPUP_TEXT or one of the picture kinds */
    const void* content; /* a 16-bit text, or a CatalogPicture */
    uint8_t reserved[28];
} PopupEntry;

/* A list-view row (44 bytes in the host's layout), copied by the host. */
typedef struct ListViewRow {
    ListNode node;
    uint16_t columnFlags[2]; /* 0x4101, 0x4101 */
    const char16_t* firstText;
    uint16_t firstWidth; /* the column's share of the width in percent */
    const char16_t* secondText;
    uint16_t secondWidth;
    uint8_t reserved[12];
} ListViewRow;

/* Panel flags of the kinds the editor uses: 0x100 a framed panel, 0x1000 a
 * tab panel. A panel on a window is drawn with its own background. NULL
 * when the panel cannot be made (an unknown parent). */
#define GUI_PANEL_FRAMED 0x100u
#define GUI_PANEL_TABS 0x1000u
HOST_API GuiPanel* vgCreatePanel(GuiPanel* parent, int x, int y, int width, int height, uint32_t flags,
                                 uint32_t moreFlags, uint32_t reserved);
/* Removes a panel with every panel and gadget on it. */
HOST_API void vgRemovePanel(GuiPanel* panel);
/* The panel's x, y (relative to its parent), width and height. 0, or -1. */
HOST_API int vgGetPanelRect(GuiPanel* panel, int16_t* rectangle);
/* Tab panels: the height of a tab panel whose user panel is `userHeight`
 * high with tabs `tabHeight` high; the area at the right end of the tab
 * row (a panel); the panel below the tabs that the active tab fills.
 * Picking a tab empties the user panel. */
HOST_API int vgGetTabPanelHeightFromUserHeight(int userHeight, int tabHeight);
HOST_API GuiPanel* vgAddTabPanelExtension(GuiPanel* tabPanel, int width, int height);
HOST_API GuiPanel* vgGetTabUserPanel(GuiPanel* tabPanel);

/* Gadgets. Each answers its element id, 0 when it cannot be made. Flags:
 * 2 makes the gadget disabled; image and text buttons with 0x20000 are
 * two-state, bit 0 then says "pressed". Sliders take 0x130000; text
 * gadgets with 0x10000 are read-only (drawn without a frame). Texts are
 * 16-bit and copied. */
#define GUI_GADGET_DISABLED 0x2u
#define GUI_BUTTON_TWO_STATE 0x20000u
#define GUI_BUTTON_PRESSED 0x1u
#define GUI_SLIDER_STANDARD 0x130000u
#define GUI_TEXT_READ_ONLY 0x10000u
HOST_API uint32_t vgAddTextTab(GuiPanel* tabPanel, int x, int width, int height, const char16_t* caption,
                               uint32_t selected, uint32_t reserved);
HOST_API uint32_t vgAddImageButton(GuiPanel* panel, int x, int y, int width, int height, const void* picture,
                                   uint32_t flags, GadgetExtension* extension);
HOST_API uint32_t vgAddTextButton(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text,
                                  uint32_t flags, GadgetExtension* extension);
HOST_API uint32_t vgAddCheckBox(GuiPanel* panel, int x, int y, int width, int height, int32_t state, uint32_t flags,
                                GadgetExtension* extension);
HOST_API uint32_t vgAddPopup(GuiPanel* panel, int x, int y, int width, int height, ListHead* entries, int32_t selected,
                             const char16_t* label, uint32_t flags, uint32_t reserved);
HOST_API uint32_t vgAddSlider(GuiPanel* panel, int x, int y, int width, int height, int32_t minimum, int32_t maximum,
                              int32_t value, const char16_t* label, const char16_t* valueFormat, uint32_t flags,
                              GadgetExtension* extension);
HOST_API uint32_t vgAddStringGadget(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text,
                                    int maxLength, uint32_t flags, GadgetExtension* extension);
HOST_API uint32_t vgAddTextGadget(GuiPanel* panel, int x, int y, int width, int height, const char16_t* text,
                                  uint32_t flags, GadgetExtension* extension);
/* A progress bar from 0 to `maximum` showing `value`. */
HOST_API uint32_t vgAddBar(GuiPanel* panel, int x, int y, int width, int height, int32_t maximum, int32_t value,
                           uint32_t flags, uint32_t style, uint32_t reserved);
/* A slider without a picture of its own, driven by pointer movement once
 * activated; it reports press, move, release and cancel like a slider. */
HOST_API uint32_t vgAddVirtualSlider(GuiPanel* panel, int32_t minimum, int32_t maximum, int32_t value, uint32_t flags);
HOST_API void vgActivateVirtualSlider(GuiPanel* panel);
HOST_API uint32_t vgAddListview(GuiPanel* panel, int x, int y, int width, int height, ListHead* rows, int32_t selected,
                                uint32_t flags, uint32_t reserved);

/* Drawing on panels: texts in boxes, frames, lines, fills and pictures. */
HOST_API void vgBoxText(GuiPanel* panel, const char16_t* text, int x, int y, int width, int height, uint32_t flags);
HOST_API void vgDrawBox(GuiPanel* panel, int x0, int y0, int x1, int y1, uint32_t flags);
HOST_API void vgDrawBoxNew(GuiPanel* panel, int x0, int y0, int x1, int y1, uint32_t light, uint32_t dark,
                           uint32_t reserved0, uint32_t reserved1);
HOST_API void vgFillBackground(GuiPanel* panel, int x0, int y0, int x1, int y1, uint32_t colour, uint32_t reserved);

/* Element attributes for vgChangeElement and vgGetElementInfo. */
enum {
    GUI_ATTR_BAR_VALUE = 3,
    GUI_ATTR_LIST_SELECTION = 12,
    GUI_ATTR_POPUP_INDEX = 27,
    GUI_ATTR_SLIDER_MIN = 38,
    GUI_ATTR_SLIDER_MAX = 39,
    GUI_ATTR_SLIDER_VALUE = 40,
    GUI_ATTR_STRING_TEXT = 42,
    GUI_ATTR_TEXT = 43,
    GUI_ATTR_KEY = 57,
    GUI_ATTR_CHECKED = 60,
    GUI_ATTR_HELP_CATALOG = 80,
    GUI_ATTR_HELP_NUMBER = 82
};
/* Sets one attribute; `value` is a number, a 16-bit text (42, 43) or a
 * string catalog (80). `redraw` 1 shows the change at once. 0, or -1 for an
 * element that is not on the panel or an attribute it does not have. */
HOST_API int vgChangeElement(GuiPanel* panel, uint32_t element, uint32_t attribute, uintptr_t value, int redraw);
/* Reads one attribute's value into `value` (a 32-bit cell). 0, or -1. */
HOST_API int vgGetElementInfo(GuiPanel* panel, uint32_t element, uint32_t attribute, int32_t* value);
HOST_API void vgEnableElement(GuiPanel* panel, uint32_t element);
HOST_API void vgDisableElement(GuiPanel* panel, uint32_t element);
/* A two-state button shown pressed, or not. */
HOST_API void vgActivateElement(GuiPanel* panel, uint32_t element);
HOST_API void vgInactivateElement(GuiPanel* panel, uint32_t element);

/* GUI pictures: kind 2 is colour words (the format flags say which). */
enum { GUI_PICTURE_COLOUR_WORDS = 0x1000, GUI_PICTURE_ARGB = 0x4000, GUI_PICTURE_RGB565 = 0x200 };
typedef struct GuiPicture {
    uint32_t hostValue;
    uint16_t width;
    uint16_t height;
    uint16_t hostWords[2];
    void* pixels;
    uint32_t formatFlags;
} GuiPicture;
HOST_API GuiPicture* vgAllocImage(int kind, int width, int height);
HOST_API void vgFreeImage(GuiPicture* picture);
/* Writes the picture into the panel at (x, y); the panel keeps a copy. */
HOST_API int vgWriteImage(GuiPanel* panel, const GuiPicture* picture, int x, int y);
/* Nonzero when the screen memory holds 32-bit ARGB pixels. */
HOST_API int vgGetVGAScreenFormat(void);
HOST_API int vgGetVideoMode(void);
HOST_API int vgGetDVIMode(void);
/* The host GUI's own picture set (navigation arrows and the like). */
HOST_API ResImages* vgGetGuiResource(void);

/* The pointer, in screen pixels. While the virtual pointer is on, pointer
 * moves arrive as messages and the host does not move a pointer picture;
 * vgMoveVirtualPointer puts the pointer where the caller wants it. */
HOST_API void vgGetPointerPos(int16_t* x, int16_t* y);
HOST_API void vgVirtualPointerOn(int reserved);
HOST_API void vgVirtualPointerOff(int reserved);
HOST_API void vgMoveVirtualPointer(int x, int y);

/* Layout metrics: pixels for n layout units (width, height), the width of
 * a gadget of n units (32 is one standard button), the font heights, the
 * extra height of a gadget row beyond the font, text widths in pixels, and
 * the visible area of the screen (inclusive corners). */
HOST_API int vgConvertWidth(int units);
HOST_API int vgConvertHeight(int units);
HOST_API int vgConvertGadgetWidth(int units);
HOST_API int vgGetFontHeight(void);
HOST_API int vgGetFontHeightMonitor(int monitor);
HOST_API int vgGetFontHeightMonitorFromFont(int monitor, int font);
HOST_API int vgGetAddHeight(void);
HOST_API int vgTextLength(const char16_t* text);
HOST_API int vgTextLengthFont(GuiPanel* panel, const char16_t* text, int font);
HOST_API void vgGetVisibleArea(int16_t* x0, int16_t* y0, int16_t* x1, int16_t* y1);
/* Screen memory and drawing into GUI buffers. */

/* The screen's pixels: vgGetScreenWidth () x vgGetScreenHeight () 32-bit
 * ARGB words (0xAARRGGBB), rows of vgGetScreenWidth () pixels. The memory is
 * the host's; it stays valid while the host project stays loaded. */
HOST_API uint32_t* vgGetVGAScreenAddress(void);
/* Shows the screen rectangle from (x0, y0) to (x1, y1), both included, on
 * the monitor. */
HOST_API void vgRefresh(int monitor, int x0, int y0, int x1, int y1);
/* Holds the monitor's refresh off until the matching vgEnableRefresh; the
 * pairs nest. */
HOST_API void vgDisableRefresh(int monitor);
HOST_API void vgEnableRefresh(int monitor);
/* A colour pixel word as the screen's ARGB pixel (opaque). */
HOST_API uint32_t vgYUV2ARGB_ColorBoost(uint32_t yuva);
/* One of the GUI's colours by number, as a colour pixel word; 19 is the
 * colour around the editor's canvas. */
HOST_API uint32_t vgGetNewGuiColorYUV(int number);

/* GUI buffers: pictures of bufferWidth pixels a row, 2 bytes a pixel, in the
 * default monitor's format (RGB565 words on monitor 1, U Y0 V Y1 pairs on
 * monitor 2). The drawing colour is set with vgSetColorRGB (R<<24 | G<<16 |
 * B<<8 | A). The first three arguments of the drawing calls are the host's
 * and are passed as 0. */
HOST_API void vgSetColorRGB(uint32_t rgba);
/* The rectangle from (left, top) to (right, bottom), both included and
 * clipped to the buffer's width: mode 3 fills it, any other mode draws its
 * edge. The buffer holds at least bottom + 1 rows. */
HOST_API void vgRectFillBuffer(int reserved0, int reserved1, int reserved2, void* buffer, int bufferWidth,
                               int reserved3, int left, int top, int right, int bottom, int mode, int flags);
/* The text in the drawing colour inside the box (x, y, width, height),
 * clipped to it. Flags: 0x02 centres the line across the box, 0x10 centres
 * it down the box; otherwise it starts at the box's left and top. The buffer
 * holds at least y + height rows. */
enum { VG_TEXT_CENTRE_ACROSS = 0x02, VG_TEXT_CENTRE_DOWN = 0x10 };
HOST_API void vgBoxTextBuffer(int reserved0, int reserved1, int reserved2, void* buffer, int bufferWidth,
                              const char16_t* text, int x, int y, int width, int height, int flags);

#endif
