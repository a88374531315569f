// The main window TForm1: menus, size fields, the picture, the size lock and the frame on show.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QSize>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "decode/frame_state.h"
#include "settings/ini_file.h"
#include "viewer/colour_matrix_view.h"
#include "viewer/file_list_box.h"
#include "viewer/frame_sequence_view.h"
#include "viewer/picture_widget.h"
#include "viewer/playback_view.h"
#include "viewer/reference_view.h"
#include "viewer/scope_view.h"
#include "viewer/strip_labels.h"
#include "viewer/texts/window_texts.h"
#include "viewer/ui_services.h"
#include "viewer/zebra_view.h"
#include "viewer/zoom_state.h"

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace tintora {

// The message for a file that cannot be opened.
inline constexpr const char* kOpenFailedMessage =
    "ファイルを開くことが出来ませんでした\nもしくはその名前のファイルは存在しません";
// The message for a YUV4MPEG2 file whose header cannot be read.
inline constexpr const char* kYuv4mpegRefusedMessage = "YUV4MPEG2 のヘッダーを読めませんでした";

class LoupeWindow;

class TForm1 : public QMainWindow, public FrameState {
    Q_OBJECT

  public:
    // Builds the window and runs FormCreate. `settingsPath` is the settings file to read now and
    // write at close; `arguments` are the command-line arguments after the program name.
    TForm1(UiServices services, std::string settingsPath, std::vector<std::string> arguments,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Components, in declaration order.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* BMPS1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    OpenDialog& OpenDialog1;
    PictureWidget* Image1 = nullptr;
    FileListBox FLBox1;
    SaveDialog& SavePictureDialog1;
    QLineEdit* Edit_Width = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit_Height = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Size1 = nullptr;
    QLabel* Label3 = nullptr;
    // The view menu on the menu bar after File1, all built by buildViewMenu().
    QMenu* View1 = nullptr;
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* ZoomActual1 = nullptr;
    QAction* ZoomFit1 = nullptr;
    QAction* N2 = nullptr;
    QAction* Loupe1 = nullptr;
    QAction* Zebra1 = nullptr;

    // The frame state (CurrentFile, FrameHeight, FrameWidth, FrameBuffer, FrameLoaded) comes from
    // FrameState; the settings file lives from creation until a successful close.
    std::unique_ptr<IniFile> SettingsFile;

    // Window handlers.
    void FormCreate();
    void FormShow();                                // file selection
    void FormKeyDown(int key);                      // file selection
    void FormClose();                               // throws Error; the caller abandons the close
    void WMDropFiles(const std::string& fileName);  // file selection
    // Return in an enabled size field opens the file on show again at the typed size.
    void SizeFieldReturn();  // file selection

    // Menu handlers.
    void Open1Click();  // file selection
    void BMPS1Click();
    void Exit1Click();
    void Size1Click();
    void ZoomIn1Click();      // view menu
    void ZoomOut1Click();     // view menu
    void ZoomActual1Click();  // view menu
    void ZoomFit1Click();     // view menu
    void Loupe1Click();       // view menu
    void Zebra1Click();       // view menu

    // Frames of the file on show (unit1_sequence.cpp): Right, Page Down, Left, Page Up, Home and
    // End step through them; an order item decodes the frame on show again; the candidate item
    // opens the file again at the candidate size and format.
    void FrameKeyDown(int key);  // a Qt key code
    void OrderClick(PixelOrder order);
    void CandidateSize1Click();
    // A colour matrix item decodes the frame on show, and the reference's, again under it.
    void MatrixClick(ColourMatrixId matrix);
    // The colour submenu and the matrix chosen.
    ColourMatrixView& matrix() { return *matrix_; }
    // The row of labels in the strip, and the frames' items, labels and state.
    StripLabels& strip() { return *strip_; }
    FrameSequenceView& sequence() { return *sequence_; }

    // Comparison with a reference file (unit1_compare.cpp): the open item reads the chosen file
    // frame for frame with the file on show, the stop item drops it; R flips to the reference's
    // frame and back, D to the difference picture and back. CompareKeyDown gives false when the
    // key did nothing (no reference, or no frame).
    void Reference1Click();
    void StopCompare1Click();
    bool CompareKeyDown(int key);  // Qt::Key_R or Qt::Key_D
    ReferenceView& reference() { return *reference_; }

    // The scope (its item follows the loupe's in the view menu): a tool window with a histogram,
    // waveform, RGB parade or vectorscope of the frame on show and its statistics line.
    ScopeView& scope() { return *scope_; }

    // Playback (unit1_playback.cpp): the menu after the view menu plays the frames of the file on
    // show, or the files of its folder, showing each through the path a step takes.
    PlaybackView& playback() { return *playback_; }

    // Loads frame 1 of CurrentFile and shows it; false (after the message) when the file cannot
    // be opened.
    // Throws Error for a size that does not convert or is refused, leaving the state unchanged.
    bool OpenFrame();
    void ShowFrame();
    // Shows a frame just loaded or taken in from playback: the fields and order menu from a
    // YUV4MPEG2 header, the picture, the save item and the strip's labels.
    void showLoadedFrame();

    // Sets the window caption to exactly `text`.
    void setCaption(const std::string& text);

    // Runs a handler's body; an Error (or other exception) escaping it is shown by the error
    // display. Returns false when the body failed.
    template <typename Body>
    bool guarded(Body&& body) {
        try {
            body();
            return true;
        } catch (const std::bad_alloc&) {
            // Memory that cannot be had ends the program as the frame buffer's does.
            reportAllocationFailure();
        } catch (const std::exception& e) {
            messages_.showError(errorDisplayText(windowText(e)));
            return false;
        }
    }

    Messages& messages() { return messages_; }
    Beeper& beeper() { return beeper_; }
    // The command-line arguments after the program name.
    const std::vector<std::string>& arguments() const { return arguments_; }
    const std::string& settingsPath() const { return settingsPath_; }
    const ZoomState& zoom() const { return zoom_; }
    // The strip's label with the zoom while it is not 1:1 ("200%", "25%").
    QLabel* zoomLabel() const { return zoomLabel_; }
    // The loupe tool window; null until it is first opened.
    LoupeWindow* loupe() const { return loupe_; }
    // The zebra over the picture's pixels out of nominal range.
    ZebraView& zebra() { return *zebra_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;         // file selection
    void dragEnterEvent(QDragEnterEvent* event) override;  // file selection
    void dropEvent(QDropEvent* event) override;            // file selection
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void buildComponents();
    void buildViewMenu();  // view menu
    void buildSequence(QWidget* client);
    void buildReference();
    void buildPlayback(QLabel* before);  // playback
    // What P plays from the frame on show; none when no frame is on show.
    std::optional<PlayStart> playbackStart();  // playback
    // Puts a frame of playback on show as loading it would; false when that failed.
    bool showPlayedFrame(PlayedFrame& played);  // playback
    // Shows why playback stopped at a frame that cannot be read.
    void playbackFailed(PlayFailure failure);  // playback
    // Reads the reference's frame for the frame on show and compares them; drops the reference,
    // with the open-failure message, when it can no longer be opened.
    void compareWithReference();
    // Reads the reference `name`'s frame for the frame on show, at its size and format; the
    // message to show when it cannot be read (not opened, or a YUV4MPEG2 header not read), null
    // when it was read.
    const char* loadReference(const std::string& name);
    // The RGB frame buffer of the picture on show: the file's frame, the reference's or their
    // difference, which is made here when it is first shown for the frames on show.
    const std::uint8_t* shownPicture();
    // Puts the picture on show into Image1 at its zoom and scroll position.
    void showPicture();
    // Gives the zebra the frame whose picture is about to be shown (view menu).
    void showZebra();
    // Loads the frame number and order of sequence_ and shows it, as OpenFrame does.
    bool loadShownFrame();
    // Whether the frame of CurrentFile is on show, so its frames can be stepped through (also
    // after a cancelled open dialog, which turns folder stepping off).
    bool frameOnShow() const;
    // True when the key is a shortcut of the window's own commands, which the size fields must
    // leave to the window.
    bool isWindowShortcut(const QKeyEvent* key) const;  // view menu
    void lockSize();
    void updateSaveEnabled();
    // Sizes the window so that its outer size, frame included, is outerSize_.
    void fitOuterSize();
    // The top-left corner that puts a window whose frame is `frame` inside `available`, as near
    // to where it is as it can be (at the top-left corner where it does not fit).
    static QPoint keptInside(const QRect& frame, const QRect& available);
    QMargins frameMargins() const;
    // Height of the menu bar at a client width.
    int menuHeightFor(int width) const;
    // Fits the client area to a frame of `frameSize` at the zoom, capped to the screen's
    // available area, with the picture scrolling where it does not fit.
    void fitWindow(QSize frameSize);
    // Lays the strip's labels out again after a change, refitting the window to the picture on
    // show when they need another width or height.
    void stripChanged();
    // Moves to the zoom level at `index` (clamped to the list), keeping the frame point under
    // `at` (a point of the picture's viewport; its centre when none) where it is.
    void changeZoom(int index, std::optional<QPoint> at = std::nullopt);  // view menu
    // Shows the zoom in the strip, or hides its label at 1:1.
    void showZoomLabel();  // view menu
    // Shows in the open loupe the frame pixel under the mouse, or the last one it showed.
    void updateLoupe();  // view menu
    // Puts the loupe beside the window, within the screen.
    void placeLoupe();  // view menu
    // Puts a tool window beside the window, within the screen, on the other side from
    // otherTool when there is room.
    void placeTool(QWidget& tool, const QWidget* otherTool);  // view menu
    // The frame whose picture is on show, for the scope.
    std::optional<ScopeFrame> scopeFrame() const;  // view menu
    // Places the open loupe again where its frame has changed since it was placed.
    void loupeFrameChanged();  // view menu

    Messages& messages_;
    Beeper& beeper_;
    std::string settingsPath_;
    std::vector<std::string> arguments_;
    // The outer size of creation, kept until the first frame is shown, and the frame margins
    // it was last fitted with.
    std::optional<QSize> outerSize_;
    std::optional<QMargins> fittedMargins_;
    ZoomState zoom_;
    LoupeWindow* loupe_ = nullptr;
    // The loupe's frame margins when it was last placed: where the window system reports its
    // frame only after it is shown, it is placed again once they are known.
    std::optional<QMargins> loupeMargins_;
    std::optional<QPoint> loupePixel_;
    QLabel* zoomLabel_ = nullptr;
    std::unique_ptr<StripLabels> strip_;
    std::unique_ptr<FrameSequenceView> sequence_;
    std::unique_ptr<ColourMatrixView> matrix_;
    std::unique_ptr<ScopeView> scope_;
    std::unique_ptr<ReferenceView> reference_;
    std::unique_ptr<ZebraView> zebra_;
    // Last, so that playback's workers stop before anything else goes.
    std::unique_ptr<PlaybackView> playback_;
};

// The single main window, or null when there is none.
extern TForm1* Form1;

// The viewer program: application, main window, event loop. Returns the exit status.
int runViewer(int argc, char** argv);

}  // namespace tintora
