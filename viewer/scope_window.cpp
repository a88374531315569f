// The scope tool window and the drawing of each scope from the frame's counts.
#include "viewer/scope_window.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "viewer/texts/window_texts.h"

namespace tintora {

namespace {

const QRgb kBackground = qRgb(0, 0, 0);
const QRgb kGraticule = qRgb(96, 96, 96);
// The dashed lines at the nominal range's ends.
const QRgb kLimitLine = qRgb(208, 160, 0);
// The colour of R, G, B and Y in the histogram and parade.
const QRgb kChannelColours[3] = {qRgb(255, 64, 64), qRgb(64, 255, 64), qRgb(96, 96, 255)};
const QRgb kLumaColour = qRgb(255, 255, 255);

// Brightness 48..255 for counts 1..tallest, on a logarithmic scale so that rare values show.
class Brightness {
  public:
    explicit Brightness(std::uint32_t tallest)
        : scale_(tallest == 0 ? 0.0 : 207.0 / std::log1p(static_cast<double>(tallest))) {}
    int operator()(std::uint32_t count) const {
        return count == 0
                   ? 0
                   : std::min(255, 48 + static_cast<int>(std::lround(
                                            scale_ * std::log1p(static_cast<double>(count)))));
    }

  private:
    double scale_;
};

std::uint32_t tallest(const std::vector<std::uint32_t>& counts) {
    return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
}

// A colour scaled to a brightness.
QRgb dimmed(QRgb colour, int brightness) {
    return qRgb(qRed(colour) * brightness / 255, qGreen(colour) * brightness / 255,
                qBlue(colour) * brightness / 255);
}

// A horizontal dashed line, 4 pixels on and 4 off.
void dashedLine(QImage& image, int left, int right, int y, QRgb colour) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = left; x <= right; ++x) {
        if ((x - left) % 8 < 4) {
            row[x] = colour;
        }
    }
}

// A waveform of `counts` (columns x kScopeBins) into the `width` pixels from `left`: the column
// groups spread over the width, value bin b on row kScopeHeight - 1 - b.
void drawWaveform(QImage& image, const std::vector<std::uint32_t>& counts, int columns, int left,
                  int width, QRgb colour) {
    if (counts.empty() || columns <= 0) {
        return;
    }
    const Brightness brightness(tallest(counts));
    for (int x = 0; x < width; ++x) {
        const auto group = static_cast<std::size_t>(static_cast<std::int64_t>(x) * columns / width);
        const std::uint32_t* bins = counts.data() + group * kScopeBins;
        for (int bin = 0; bin < kScopeBins; ++bin) {
            if (bins[bin] != 0) {
                reinterpret_cast<QRgb*>(image.scanLine(kScopeHeight - 1 - bin))[left + x] =
                    dimmed(colour, brightness(bins[bin]));
            }
        }
    }
}

void drawHistogram(QImage& image, const ScopeCounts& counts) {
    std::uint32_t top = tallest(counts.lumaHistogram);
    for (const auto& channel : counts.rgbHistogram) {
        top = std::max(top, tallest(channel));
    }
    if (top == 0) {
        return;
    }
    QPainter painter(&image);
    const auto curve = [&](const std::vector<std::uint32_t>& bins, QRgb colour) {
        const auto last = static_cast<double>(bins.size() - 1);
        QPolygon points;
        for (std::size_t i = 0; i < bins.size(); ++i) {
            const int x =
                static_cast<int>(std::lround(static_cast<double>(i) * (kScopeWidth - 1) / last));
            const int y =
                kScopeHeight - 1 -
                static_cast<int>(static_cast<std::uint64_t>(bins[i]) * (kScopeHeight - 1) / top);
            points << QPoint(x, y);
        }
        painter.setPen(QColor(colour));
        painter.drawPolyline(points);
    };
    for (std::size_t c = 0; c < 3; ++c) {
        curve(counts.rgbHistogram[c], kChannelColours[c]);
    }
    curve(counts.lumaHistogram, kLumaColour);
}

void drawVectorscope(QImage& image, const ScopeCounts& counts, const ColourMatrix& matrix) {
    // Cb across and Cr up, one pixel a bin, in the middle of the drawing.
    constexpr int kLeft = (kScopeWidth - kScopeBins) / 2;
    const auto at = [](double cb, double cr) {
        const auto place = [](double value) {
            return std::clamp(static_cast<int>(std::lround(value)), 0, kScopeBins - 1);
        };
        return QPoint(kLeft + place(cb), kScopeHeight - 1 - place(cr));
    };
    QPainter painter(&image);
    painter.setPen(QColor(kGraticule));
    // A stroked QRect takes a pixel more than its size: the lines fall on 16 and 240.
    painter.drawRect(QRect(at(16, 240), QSize(224, 224)));
    painter.drawLine(at(128, 0), at(128, 255));
    painter.drawLine(at(0, 128), at(255, 128));
    painter.end();
    if (!counts.vectorscope.empty()) {
        const Brightness brightness(tallest(counts.vectorscope));
        for (int cr = 0; cr < kScopeBins; ++cr) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(kScopeHeight - 1 - cr));
            for (int cb = 0; cb < kScopeBins; ++cb) {
                const std::uint32_t count =
                    counts.vectorscope[static_cast<std::size_t>(cr) * kScopeBins +
                                       static_cast<std::size_t>(cb)];
                if (count != 0) {
                    row[kLeft + cb] = dimmed(kLumaColour, brightness(count));
                }
            }
        }
    }
    // Each bar's targets in its own colour: a box of 11 pixels for 100 %, of 5 for 75 %.
    static constexpr QRgb kTargetColours[kBarColours] = {qRgb(255, 0, 0), qRgb(255, 0, 255),
                                                         qRgb(0, 0, 255), qRgb(0, 255, 255),
                                                         qRgb(0, 255, 0), qRgb(255, 255, 0)};
    painter.begin(&image);
    for (const auto& [level, half] : {std::pair{1.0, 5}, std::pair{0.75, 2}}) {
        const auto targets = colourBarTargets(matrix, level);
        for (std::size_t i = 0; i < kBarColours; ++i) {
            painter.setPen(QColor(kTargetColours[i]));
            const QPoint centre = at(targets[i].cb, targets[i].cr);
            painter.drawRect(QRect(centre - QPoint(half, half), QSize(2 * half, 2 * half)));
        }
    }
}

}  // namespace

std::optional<ScopeKind> scopeKindFromSetting(std::string_view value) {
    for (const ScopeKindRow& row : kScopeKinds) {
        if (row.settingsValue == value) {
            return row.kind;
        }
    }
    return std::nullopt;
}

QImage drawScope(ScopeKind kind, const ScopeCounts& counts, const ColourMatrix& matrix) {
    QImage image(kScopeWidth, kScopeHeight, QImage::Format_RGB32);
    image.fill(kBackground);
    switch (kind) {
        case ScopeKind::Histogram:
            drawHistogram(image, counts);
            break;
        case ScopeKind::Waveform:
            // 16 and 235 (64 and 940 at 10 bits) fall in bins 16 and 235 alike.
            dashedLine(image, 0, kScopeWidth - 1, kScopeHeight - 1 - 16, kLimitLine);
            dashedLine(image, 0, kScopeWidth - 1, kScopeHeight - 1 - 235, kLimitLine);
            drawWaveform(image, counts.lumaWaveform, counts.columns, 0, kScopeWidth, kLumaColour);
            break;
        case ScopeKind::Parade:
            for (std::size_t c = 0; c < 3; ++c) {
                drawWaveform(image, counts.rgbWaveform[c], counts.columns,
                             static_cast<int>(c) * (kParadeWidth + 1), kParadeWidth,
                             kChannelColours[c]);
            }
            break;
        case ScopeKind::Vectorscope:
            drawVectorscope(image, counts, matrix);
            break;
    }
    return image;
}

// Paints the drawing the window keeps, one to one.
class ScopeWindow::View : public QWidget {
  public:
    explicit View(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
        setFixedSize(kScopeWidth, kScopeHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

  private:
    const QImage& image_;
};

ScopeWindow::ScopeWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool), view_(kScopeWidth, kScopeHeight, QImage::Format_RGB32) {
    setWindowTitle(QStringLiteral("スコープ"));
    // Keys stay with the main window, so stepping goes on while the scope is open.
    setAttribute(Qt::WA_ShowWithoutActivating);
    view_.fill(kBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    buttons_ = new QButtonGroup(this);
    buttons_->setExclusive(true);
    for (const ScopeKindRow& kind : kScopeKinds) {
        auto* button = new QPushButton(QString::fromUtf8(kind.button), this);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        buttons_->addButton(button, static_cast<int>(kind.kind));
        row->addWidget(button);
    }
    buttons_->button(static_cast<int>(kind_))->setChecked(true);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
        kind_ = static_cast<ScopeKind>(id);
        emit kindChosen(kind_);
    });
    layout->addLayout(row);
    viewWidget_ = new View(view_, this);
    layout->addWidget(viewWidget_, 0, Qt::AlignHCenter);
    statistics_ = new QLabel(this);
    statistics_->setTextFormat(Qt::RichText);
    statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(statistics_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QAbstractButton* ScopeWindow::button(ScopeKind kind) const {
    return buttons_->button(static_cast<int>(kind));
}

void ScopeWindow::setKind(ScopeKind kind) {
    kind_ = kind;
    button(kind)->setChecked(true);
}

void ScopeWindow::showAnalysis(const FrameAnalysis& analysis, const ColourMatrix& matrix) {
    view_ = drawScope(kind_, analysis.scopes, matrix);
    viewWidget_->update();
    // The line is the statistics text with its R103 part in red beyond the tolerance.
    const QString line =
        QString::fromStdString(statisticsText(analysis.statistics)).toHtmlEscaped();
    const qsizetype r103 = line.lastIndexOf(QStringLiteral("R103"));
    const QString coloured = analysis.statistics.withinR103()
                                 ? line
                                 : line.left(r103) +
                                       QStringLiteral("<span style=\"color:#e00000\">") +
                                       line.mid(r103) + QStringLiteral("</span>");
    // Kept as written: rich text would fold the double spaces between the parts.
    statistics_->setText(QStringLiteral("<span style=\"white-space:pre\">") + coloured +
                         QStringLiteral("</span>"));
}

void ScopeWindow::clear() {
    view_.fill(kBackground);
    viewWidget_->update();
    statistics_->clear();
}

void ScopeWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

void ScopeWindow::keyPressEvent(QKeyEvent* event) {
    // Space, Backspace and the step keys go to the main window, as from the loupe.
    if (parentWidget() != nullptr) {
        QCoreApplication::sendEvent(parentWidget(), event);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tintora
