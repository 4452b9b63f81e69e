#pragma once

#include "ui/base_data_window.h"
#include "ui/note_batch_layout.h"

namespace nb {
class NoteBatchForm;
}

namespace nb::ui {

class CheckMarkImages;

// The cashing window "應收票據批次兌現": the base window's toolbar with the
// search menu button, the header fields, the line grid, the memo, voucher
// fields and totals, over a NoteBatchForm.
class NoteBatchWindow : public BaseDataWindow {
    Q_OBJECT
public:
    NoteBatchWindow(NoteBatchForm& form, const CheckMarkImages& images, QWidget* parent = nullptr);

    NoteBatchForm& noteBatchForm() const { return form_; }
    const NoteBatchControls& controls() const { return controls_; }

protected:
    // F1 opens the search menu, as a click on its button does.
    void functionKeyDone(std::string_view actionName) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectHandlers();
    // Enter moves to the next tab stop, Esc to the previous one; the key
    // still reaches the control.
    void moveFocusFor(const QKeyEvent& key);
    std::string gridColumnField(int column) const;
    // MaskEdit1Exit, once for each time the date field loses the focus to
    // another control of this window or one of its lists.
    void leaveDateField(Qt::FocusReason reason);
    bool ownsWidget(const QWidget* widget) const;

    NoteBatchForm& form_;
    const CheckMarkImages& images_;
    NoteBatchControls controls_;
    Subscription tickFromStatementFollowsData_;
    bool leavingDateField_ = false;
};

} // namespace nb::ui
