// The scope tool window: a histogram, waveform, RGB parade or vectorscope of the frame on show,
// chosen with a row of buttons, and the frame's statistics line under it.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string_view>

#include "analysis/scope_counts.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace tintora {

enum class ScopeKind { Histogram, Waveform, Parade, Vectorscope };

// A scope as data: its button, its settings value (SCOPE in [VIEW]), the counts it draws and the
// width in screen pixels its waveforms are counted for.
struct ScopeKindRow {
    ScopeKind kind;
    const char* button;
    std::string_view settingsValue;
    unsigned parts;
    int countWidth;
};

// The drawing's size; the parade's three waveforms are kParadeWidth wide, a pixel apart.
inline constexpr int kScopeWidth = 512;
inline constexpr int kScopeHeight = 256;
inline constexpr int kParadeWidth = (kScopeWidth - 2) / 3;

inline constexpr ScopeKindRow kScopeKinds[] = {
    {ScopeKind::Histogram, "ヒストグラム", "HIST", kHistogramCounts, kScopeWidth},
    {ScopeKind::Waveform, "波形", "WAVE", kWaveformCounts, kScopeWidth},
    {ScopeKind::Parade, "RGBパレード", "PARADE", kParadeCounts, kParadeWidth},
    {ScopeKind::Vectorscope, "ベクトルスコープ", "VECTOR", kVectorscopeCounts, kScopeWidth},
};

constexpr const ScopeKindRow& scopeKind(ScopeKind kind) {
    return kScopeKinds[static_cast<int>(kind)];
}

// The kind a settings value names exactly; anything else gives none.
std::optional<ScopeKind> scopeKindFromSetting(std::string_view value);

// Draws a scope of `counts` into a kScopeWidth x kScopeHeight picture. The vectorscope marks the
// 75 % and 100 % colour bars of `matrix` and the 16-240 box.
QImage drawScope(ScopeKind kind, const ScopeCounts& counts, const ColourMatrix& matrix);

class ScopeWindow : public QWidget {
    Q_OBJECT

  public:
    explicit ScopeWindow(QWidget* parent = nullptr);

    ScopeKind kind() const { return kind_; }
    // Checks the kind's button; the drawing waits for the next showAnalysis().
    void setKind(ScopeKind kind);
    // Draws the counts under the matrix and shows the statistics line, R103 in red when more than
    // 1 % of the picture lies outside its tolerance.
    void showAnalysis(const FrameAnalysis& analysis, const ColourMatrix& matrix);
    // No frame on show: an empty drawing and no line.
    void clear();

    QAbstractButton* button(ScopeKind kind) const;
    QLabel* statisticsLabel() const { return statistics_; }
    // The drawing as painted.
    const QImage& view() const { return view_; }

  signals:
    void kindChosen(ScopeKind kind);
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    class View;
    View* viewWidget_ = nullptr;
    QButtonGroup* buttons_ = nullptr;
    QLabel* statistics_ = nullptr;
    QImage view_;
    ScopeKind kind_ = ScopeKind::Histogram;
};

}  // namespace tintora
