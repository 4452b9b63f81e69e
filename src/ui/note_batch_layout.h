#pragma once

class QAction;
class QCheckBox;
class QFrame;
class QLineEdit;
class QMenu;
class QToolButton;

namespace nb {
class NoteBatchForm;
class UserInterface;
} // namespace nb

namespace nb::ui {

class BoundLineEdit;
class BoundMemo;
class DataSetTableModel;
class DataSetGrid;
class LookupCombo;

// The cashing window's controls, placed where the suite's layout has them.
struct NoteBatchControls {
    QFrame* bsSkinPanel6 = nullptr;   // header fields
    QFrame* bsSkinPanel8 = nullptr;   // line grid
    QFrame* bsSkinPanel7 = nullptr;   // bottom band
    QFrame* bsSkinPanel9 = nullptr;   // memo, voucher, link box
    QFrame* bsSkinPanel10 = nullptr;  // totals

    QLineEdit* MaskEdit1 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    BoundLineEdit* DBEdit1 = nullptr;
    BoundLineEdit* DBEdit2 = nullptr;
    LookupCombo* wwDBLookupCombo1 = nullptr;
    BoundLineEdit* DBEdit3 = nullptr;
    BoundLineEdit* DBEdit4 = nullptr;
    BoundLineEdit* DBEdit5 = nullptr;
    LookupCombo* wwDBLookupCombo3 = nullptr;
    QLineEdit* Edit1 = nullptr;

    DataSetTableModel* lineModel = nullptr;
    DataSetGrid* bsSkinDBGrid1 = nullptr;
    // The grid's context menu and Ctrl+I: tick from the bank's file.
    QAction* actTickFromStatement = nullptr;

    BoundMemo* DBMemo1 = nullptr;
    QLineEdit* ED_SourceID = nullptr;
    QLineEdit* ED_SourceMark = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton13 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    BoundLineEdit* DBEdit6 = nullptr;
    BoundLineEdit* DBEdit7 = nullptr;
    BoundLineEdit* DBEdit8 = nullptr;

    QToolButton* bsSkinMenuSpeedButton2 = nullptr;
    QMenu* bsSkinPopupMenu3 = nullptr;
    QAction* N8 = nullptr;  // search by header fields
    QAction* N9 = nullptr;  // search by line fields
    // The header area's context menu, the toolbar's menu and Ctrl+H: the
    // current document's change log.
    QAction* actChangeHistory = nullptr;
};

// Builds the controls into the work area and the toolbar frame of the base
// window and links them to the form's data and control models.
NoteBatchControls buildNoteBatchLayout(NoteBatchForm& form, UserInterface& ui, QFrame* workArea,
                                       QFrame* toolbarFrame);

} // namespace nb::ui
