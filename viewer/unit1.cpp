// The main window TForm1: creation, size lock, showing a frame, saving it and closing.
#include "viewer/unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>

#include "base/whole_number.h"
#include "picture/bitmap.h"
#include "picture/bmp_file.h"
#include "settings/settings_file.h"
#include "viewer/loupe_window.h"
#include "viewer/tool_placement.h"

namespace tintora {

TForm1* Form1 = nullptr;

namespace {

std::string text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

QLabel* makeLabel(const char* caption, QWidget* parent, int left, int top, int width, int height) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    // Labels size themselves to their text: with a font wider than the one the places were
    // chosen for, the fixed width would cut the text off.
    label->setGeometry(left, top, std::max(width, label->sizeHint().width()), height);
    return label;
}

QLineEdit* makeEdit(const char* caption, QWidget* parent, int left, int top, int width,
                    int height) {
    auto* edit = new QLineEdit(QString::fromUtf8(caption), parent);
    edit->setGeometry(left, top, width, height);
    return edit;
}

}  // namespace

TForm1::TForm1(UiServices services, std::string settingsPath, std::vector<std::string> arguments,
               QWidget* parent)
    : QMainWindow(parent),
      OpenDialog1(services.openDialog),
      SavePictureDialog1(services.saveDialog),
      messages_(services.messages),
      beeper_(services.beeper),
      settingsPath_(std::move(settingsPath)),
      arguments_(std::move(arguments)) {
    Form1 = this;
    buildComponents();
    guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::buildComponents() {
    setCaption(kApplicationTitle);
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(12);
    setFont(font);

    MainMenu1 = menuBar();
    File1 = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
    Open1 = File1->addAction(QStringLiteral("開く(&O)"));
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    BMPS1 = File1->addAction(QStringLiteral("BMP保存(&S)"));
    BMPS1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("終了(&X)"));
    buildViewMenu();

    auto* client = new QWidget(this);
    client->setBackgroundRole(QPalette::Button);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    Image1 = new PictureWidget(client);
    Image1->setGeometry(0, 24, 400, 300);
    connect(Image1, &PictureWidget::pointerMoved, this, [this] { updateLoupe(); });
    zebra_ = std::make_unique<ZebraView>(Zebra1, *Image1);
    connect(Image1, &PictureWidget::zoomStepRequested, this, [this](int steps, QPoint at) {
        guarded([this, steps, at] { changeZoom(zoom_.index() + steps, at); });
    });
    Edit_Width = makeEdit("720", client, 56, 0, 33, 20);
    Label1 = makeLabel("WIDTH:", client, 16, 4, 37, 12);
    Label2 = makeLabel("HEIGHT:", client, 104, 4, 43, 12);
    Edit_Height = makeEdit("486", client, 152, 0, 33, 20);

    // The edit menu is never put on the menu bar; its item sits on the window too so that its
    // shortcut still works.
    Edit1 = new QMenu(QStringLiteral("編集(&E)"), this);
    Size1 = Edit1->addAction(QStringLiteral("サイズ変更可能(&C)"));
    Size1->setCheckable(true);
    Size1->setChecked(true);
    Size1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    addAction(Size1);
    Label3 = makeLabel("<- Ctrl+X (有効/無効)", client, 200, 4, 114, 12);
    buildSequence(client);
    buildReference();
    // The rate follows the frame label, before the size candidate.
    buildPlayback(sequence_->candidateLabel());
    // The zoom follows the labels of the frame on show, before the reference's name.
    zoomLabel_ = strip_->add(reference_->nameLabel());
    strip_->setChangeHandler([this] { stripChanged(); });

    setTabOrder(Edit_Width, Edit_Height);
    Edit_Width->setFocus();
    // The size fields would take Ctrl+X as "cut"; the window keeps it for the size lock.
    Edit_Width->installEventFilter(this);
    Edit_Height->installEventFilter(this);
    // A file dropped on a size field opens like one dropped anywhere else, never becoming text.
    Edit_Width->setAcceptDrops(false);
    Edit_Height->setAcceptDrops(false);
    // The window fits the picture exactly, whatever the menu bar would like.
    setMinimumSize(1, 1);

    connect(Open1, &QAction::triggered, this, [this] { guarded([this] { Open1Click(); }); });
    connect(BMPS1, &QAction::triggered, this, [this] { guarded([this] { BMPS1Click(); }); });
    connect(Exit1, &QAction::triggered, this, [this] { guarded([this] { Exit1Click(); }); });
    connect(Size1, &QAction::triggered, this, [this](bool checked) {
        // Size1Click decides from the state before the click, which Qt has already toggled.
        Size1->setChecked(!checked);
        guarded([this] { Size1Click(); });
    });
    for (QLineEdit* edit : {Edit_Width, Edit_Height}) {
        connect(edit, &QLineEdit::returnPressed, this,
                [this] { guarded([this] { SizeFieldReturn(); }); });
    }
}

void TForm1::FormCreate() {
    // The settings folder may not exist yet (the user's config folder); it is made when the file
    // is first written.
    SettingsFile = std::make_unique<IniFile>(settingsPath_, true);
    Edit_Width->setText(
        QString::number(SettingsFile->readInteger(kSettingsSection, "WIDTH", kDefaultWidth)));
    Edit_Height->setText(
        QString::number(SettingsFile->readInteger(kSettingsSection, "HEIGHT", kDefaultHeight)));
    sequence_->setOrder(pixelOrderFromName(SettingsFile->readString(kViewSection, "ORDER", ""))
                            .value_or(PixelOrder::Uyvy));
    matrix_->setMatrix(colourMatrixFromSetting(SettingsFile->readString(kViewSection, "MATRIX", ""))
                           .value_or(ColourMatrixId::Fixed));
    playback_->setRate(playRateFromSetting(SettingsFile->readString(kViewSection, "RATE", ""))
                           .value_or(PlayRateId::File));
    playback_->setLoop(SettingsFile->readString(kViewSection, "LOOP", "") == "1");
    scope_->setKind(scopeKindFromSetting(SettingsFile->readString(kViewSection, "SCOPE", ""))
                        .value_or(ScopeKind::Histogram));
    zebra_->setOn(SettingsFile->readString(kViewSection, "ZEBRA", "") == "1");

    FrameHeight = strToInt(text(Edit_Height));
    FrameWidth = strToInt(text(Edit_Width));
    // Outer size: the menu bar is part of it, and so is the window frame where the window
    // system reports one.
    outerSize_ = QSize(FrameWidth, FrameHeight + Image1->y());
    create();
    fitOuterSize();

    FrameBuffer = nullptr;
    FrameLoaded = false;
    updateSaveEnabled();
    setAcceptDrops(true);
}

void TForm1::FormClose() {
    playback_->stop();
    if (SettingsFile) {
        SettingsFile->writeInteger(kSettingsSection, "WIDTH", strToInt(text(Edit_Width)));
        SettingsFile->writeInteger(kSettingsSection, "HEIGHT", strToInt(text(Edit_Height)));
        SettingsFile->writeString(kViewSection, "ORDER",
                                  std::string(pixelOrderName(sequence_->order())));
        SettingsFile->writeString(kViewSection, "MATRIX",
                                  std::string(matrix_->matrix().settingsValue));
        SettingsFile->writeString(kViewSection, "RATE",
                                  std::string(playRate(playback_->rate()).settingsValue));
        SettingsFile->writeString(kViewSection, "LOOP", playback_->loop() ? "1" : "0");
        SettingsFile->writeString(kViewSection, "SCOPE",
                                  std::string(scopeKind(scope_->kind()).settingsValue));
        SettingsFile->writeString(kViewSection, "ZEBRA", zebra_->on() ? "1" : "0");
        SettingsFile.reset();
    }
    FreeFrameBuffer();
    updateSaveEnabled();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (guarded([this] { FormClose(); })) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::Size1Click() {
    playback_->stop();
    if (Size1->isChecked()) {
        lockSize();
    } else {
        Size1->setChecked(true);
        Edit_Width->setEnabled(true);
        Edit_Height->setEnabled(true);
    }
}

void TForm1::lockSize() {
    Size1->setChecked(false);
    Edit_Width->setEnabled(false);
    Edit_Height->setEnabled(false);
    // With both fields disabled, keys go to the window itself.
    setFocus();
}

void TForm1::fitOuterSize() {
    if (!outerSize_) {
        return;
    }
    const QMargins margins = frameMargins();
    if (fittedMargins_ && *fittedMargins_ == margins) {
        return;
    }
    fittedMargins_ = margins;
    // Within the screen's available area, frame included, as the window of a frame on show is.
    const QRect available = screen()->availableGeometry();
    const QSize outer = outerSize_->boundedTo(available.size());
    resize(std::max(1, outer.width() - margins.left() - margins.right()),
           std::max(1, outer.height() - margins.top() - margins.bottom()));
    // Once on screen, where the system put it, a window sticking out is moved in, so that its
    // title bar can be reached.
    const QRect frame = frameGeometry();
    if (isVisible() && !available.contains(frame)) {
        move(keptInside(frame, available));
    }
}

QPoint TForm1::keptInside(const QRect& frame, const QRect& available) {
    return {std::clamp(frame.left(), available.left(),
                       std::max(available.left(), available.right() + 1 - frame.width())),
            std::clamp(frame.top(), available.top(),
                       std::max(available.top(), available.bottom() + 1 - frame.height()))};
}

QMargins TForm1::frameMargins() const {
    return marginsOf(*this);
}

bool TForm1::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    // Some window systems report the frame only once the window is shown; until the first
    // frame fits the window to the picture, keep the outer size of creation.
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            fitOuterSize();
            break;
        default:
            break;
    }
    return result;
}

void TForm1::updateSaveEnabled() {
    BMPS1->setEnabled(FrameBuffer != nullptr);
    // A reference is read at the size and order of the frame on show.
    reference_->openItem()->setEnabled(FrameBuffer != nullptr);
}

bool TForm1::OpenFrame() {
    sequence_->setFrame(1);
    return loadShownFrame();
}

bool TForm1::loadShownFrame() {
    // The picture's display copy is written as the frame is decoded, slice by slice. A
    // YUV4MPEG2 header that cannot be read is refused as a file that cannot be opened is.
    const char* refusal = nullptr;
    try {
        if (LoadFrame(text(Edit_Width), text(Edit_Height), sequence_->frame(), sequence_->order(),
                      &Image1->decodeSink(), matrix_->matrix()) == -1) {
            refusal = kOpenFailedMessage;
        }
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::Yuv4mpegHeaderUnreadable) {
            throw;
        }
        refusal = kYuv4mpegRefusedMessage;
    }
    if (refusal != nullptr) {
        messages_.showMessage(refusal);
        FreeFrameBuffer();
        updateSaveEnabled();
        sequence_->cleared();
        reference_->cleared();
        scope_->refresh();
        return false;
    }
    showLoadedFrame();
    return true;
}

void TForm1::showLoadedFrame() {
    if (frameFromHeader()) {
        // The size fields and the order menu show what the header gave.
        Edit_Width->setText(QString::number(FrameWidth));
        Edit_Height->setText(QString::number(FrameHeight));
        sequence_->setOrder(frameOrder());
    }
    ShowFrame();
    updateSaveEnabled();
    sequence_->shown(CurrentFile, FileLength, FrameSize{FrameWidth, FrameHeight}, FrameCount,
                     frameFromHeader());
}

void TForm1::ShowFrame() {
    // Client area = the area below the menu bar: the zoomed FrameWidth x (Image1's top + the
    // zoomed FrameHeight), within the screen.
    zoom_.limitTo(FrameWidth, FrameHeight);
    Image1->setZoom(zoom_.level());
    showZoomLabel();
    fitWindow(QSize(FrameWidth, FrameHeight));

    // With a reference set, the picture on show may be its frame or the difference. The file's
    // own frame is in the picture's copy already, which the load filled; were it not so, a bitmap
    // gives it.
    compareWithReference();
    // The zebra's mask first, so that the picture is painted with it at once.
    showZebra();
    if (reference_->shown() != ReferenceView::Shown::File ||
        !Image1->showDecodedPicture(FrameWidth, FrameHeight)) {
        std::unique_ptr<Bitmap> bitmap = MakeBitmap(shownPicture(), FrameWidth, FrameHeight);
        Image1->setPicture(*bitmap);
    }
    scope_->refresh();

    lockSize();
}

int TForm1::menuHeightFor(int width) const {
    const int height = MainMenu1->heightForWidth(width);
    return height < 0 ? MainMenu1->sizeHint().height() : height;
}

void TForm1::fitWindow(QSize frameSize) {
    const QSize shown(static_cast<int>(zoom_.shownLength(frameSize.width())),
                      static_cast<int>(zoom_.shownLength(frameSize.height())));
    const QRect available = screen()->availableGeometry();
    const QMargins margins = frameMargins();
    const int roomWidth = std::max(1, available.width() - margins.left() - margins.right());
    // The client is as wide as the picture's view, or wider where a strip label needs it.
    auto clientWidthFor = [&](int viewWidth) {
        return std::min(strip_->widthFor(viewWidth), roomWidth);
    };
    auto roomFor = [&](int clientWidth) {
        const int height = available.height() - margins.top() - margins.bottom() -
                           menuHeightFor(clientWidth) - strip_->heightAt(clientWidth);
        return QSize(roomWidth, std::max(1, height));
    };
    // The menu bar's and the strip's heights depend on the width, which the room below them can
    // change in turn; a few rounds settle it.
    QSize view(std::min(shown.width(), roomWidth), shown.height());
    QSize room;
    for (int round = 0; round < 4; ++round) {
        room = roomFor(clientWidthFor(view.width()));
        const QSize next = Image1->viewSize(shown, room);
        if (next == view) {
            break;
        }
        view = next;
    }
    const int clientWidth = clientWidthFor(view.width());
    const int top = strip_->heightAt(clientWidth);
    outerSize_.reset();
    strip_->layOut(clientWidth);
    Image1->move(0, top);
    Image1->setRoom(room);
    resize(clientWidth, menuHeightFor(clientWidth) + top + view.height());
    if (view != shown || clientWidth != view.width()) {
        // A window filling the screen, or widened for a label, belongs on it.
        move(keptInside(frameGeometry(), available));
    }
}

void TForm1::stripChanged() {
    // The frame on show, or the picture left on screen after a failed load.
    const QSize frame =
        FrameBuffer != nullptr ? QSize(FrameWidth, FrameHeight) : Image1->picture().size();
    const int width = centralWidget()->width();
    if (!frame.isEmpty() &&
        (strip_->widthFor(Image1->width()) != width || strip_->heightAt(width) != Image1->y())) {
        fitWindow(frame);
        return;
    }
    strip_->layOut(width);
    Image1->move(0, strip_->heightAt(width));
}

void TForm1::BMPS1Click() {
    // The frame on show when playback stops is the one saved.
    playback_->stop();
    // The command is disabled without a buffer; this guards a direct call as well.
    if (FrameBuffer == nullptr) {
        return;
    }
    const std::optional<std::string> name = SavePictureDialog1.run();
    if (!name) {
        return;
    }
    saveFrameAsBmp(FrameBuffer, FrameWidth, FrameHeight, *name);
}

void TForm1::setCaption(const std::string& caption) {
    // Qt reads "[*]" in a title as the modified-marker; doubled, it shows as itself.
    QString title = QString::fromStdString(caption);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Edit_Width || watched == Edit_Height) &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isWindowShortcut(key)) {
            // Not overriding lets the window's shortcut fire (Ctrl+X of Size1 among them); such a
            // key press is never a cut or an edit.
            event->ignore();
            return true;
        }
    }
    if (watched == loupe_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        loupeFrameChanged();
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tintora
