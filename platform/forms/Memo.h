#pragma once
// TMemo: several lines of editable text in a sunken white box, stored as Lines.Strings and
// written back as read until the user edits them.
//
// The text is the lines joined by line breaks ("\n"); SelStart and SelLength are byte offsets into
// it. With WordWrap (the default) long lines wrap at the last space that fits (or within a word
// longer than the row) unless a horizontal scroll bar is asked for. ScrollBars adds the bars
// along the right and the bottom; they stay while they have nothing to scroll, greyed. Alignment
// places each row left, right or centred.
//
// Keys: characters insert (replacing the selection), Return a line break (with WantReturns; else
// the form's default button has it), Tab a tab (with WantTabs), Backspace and Delete remove;
// Left/Right, Up/Down (keeping the column), Home/End (of the row; with Ctrl of the text), Page
// Up/Page Down move the caret, with Shift they select; Ctrl+A selects everything; Ctrl+X or
// Shift+Delete cut, Ctrl+C or Ctrl+Insert copy, Ctrl+V or Shift+Insert paste (line breaks, CR LF
// or LF, make lines; MaxLength cuts the paste). ReadOnly keeps the keys that move, select and
// copy. A selection made by the user is offered as the primary selection, which a middle click
// pastes. The mouse: a click places the caret, a drag selects (scrolling
// when it leaves the text), Shift+click extends, a double-click selects a word, the wheel scrolls
// three rows. OnChange follows every change of the text.
#include "platform/forms/Control.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/StringList.h"
#include "platform/forms/ScrollBarParts.h"

#include <memory>
#include <string>
#include <vector>

namespace vb {

enum TScrollStyle : int { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TCustomControl {
    VB_CLASS(TMemo, TCustomControl)
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;
    TCursor DefaultCursor() const override { return crIBeam; }  // text is pointed at with the I-beam

    TStrings* Lines() { return lines_.get(); }
    void SetLines(TStrings* Value) { lines_->Assign(Value); }
    const std::string& Text() const { return text_; }
    // Replaces the text (the lines follow) and puts the caret at the start.
    void SetText(const std::string& Value);
    void Clear() { SetText(""); }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    // Characters the user may type in all (0: no limit); text set by the program is not cut.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int Value) { maxLength_ = std::max(0, Value); }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool Value) { wantReturns_ = Value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool Value) { wantTabs_ = Value; }
    const TNotifyEvent& OnChange() const { return onChange_; }
    void SetOnChange(TNotifyEvent Value) { onChange_ = std::move(Value); }

    // ---- Selection ----
    int SelStart() const { return std::min(anchor_, caret_); }
    int SelLength() const { return std::abs(caret_ - anchor_); }
    void SetSelStart(int Value);
    void SetSelLength(int Value);
    std::string SelText() const;
    // Replaces the selection as typing would (not limited by MaxLength, allowed with ReadOnly).
    void SetSelText(const std::string& Value);
    void SelectAll();
    // The clipboard (also as WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR): ReadOnly refuses cutting,
    // pasting and clearing.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void ClearSelection();
    // The caret as a column (bytes into its line) and a line.
    TPoint CaretPos() const;
    void SetCaretPos(TPoint Value);

    // ---- Rows and scrolling ----
    // The rows the lines are laid out in (wrapped lines take several), each a byte range of Text.
    struct Row {
        int Start;
        int End;
    };
    const std::vector<Row>& Rows();
    // The first row in view, and how far (pixels) the text is scrolled to the left.
    int TopRow() const { return topRow_; }
    void SetTopRow(int Value);
    int ScrollX() const { return scrollX_; }
    void SetScrollX(int Value);
    // Rows that fit in the text area.
    int VisibleRows();
    int RowHeight();
    // Where the text is shown, inside the frame and the scroll bars, client coordinates.
    TRect TextRect() const;
    // The scroll bars as they are laid out now; an empty bar where there is none.
    ScrollBarLayout VertScrollBar();
    ScrollBarLayout HorzScrollBar();
    // The caret's rectangle, client coordinates (it may be outside the text area).
    TRect CaretRect();
    // Scrolls the caret into view.
    void ScrollCaretIntoView();

    unsigned WantKeys() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void Paint() override;
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void KeyDown(UINT Key, std::uint8_t Shift) override;
    void KeyPress(char32_t Key) override;
    void DblClick() override;
    void FontChanged() override;

private:
    void linesChanged();
    void textChanged();
    void replaceSelection(const std::string& AText, bool Limited);
    void moveCaret(int To, bool Extend);
    void relayout() { layoutValid_ = false; }
    int rowOf(int Offset);
    int xOf(const Row& ARow, int Offset);    // pixels from the row's start
    int offsetAt(const Row& ARow, int X);    // the nearest caret place in the row
    int rowLeft(const Row& ARow);            // where the row starts, text-area coordinates
    int measure(int From, int To);          // the width of text_[from, to) with tabs expanded
    int offsetAtPoint(TPoint Client);
    int contentWidth();
    ScrollRange vertRange();
    ScrollRange horzRange();
    bool hasVert() const { return scrollBars_ == ssVertical || scrollBars_ == ssBoth; }
    bool hasHorz() const { return scrollBars_ == ssHorizontal || scrollBars_ == ssBoth; }

    std::unique_ptr<TStrings> lines_;
    std::string text_;
    bool syncing_ = false; // the memo is setting its lines
    TAlignment alignment_ = taLeftJustify;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
    int maxLength_ = 0;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    int anchor_ = 0;
    int caret_ = 0;
    int goalX_ = -1; // the column Up and Down keep, pixels
    int topRow_ = 0;
    int scrollX_ = 0;
    bool dragging_ = false;
    std::vector<Row> rows_;
    bool layoutValid_ = false;
    int layoutWidth_ = -1;
    int contentWidth_ = 0;
    ScrollBarTracker vert_;
    ScrollBarTracker horz_;
    TNotifyEvent onChange_;
};

} // namespace vb
