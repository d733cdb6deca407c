#pragma once
// "历史记录 - 修改": a saved record's data in the input page of its kind,
// where the user corrects it; OK stores the corrected input and result.

#include "widgets/base_dlg_ok_cancel.h"

#include <memory>

class TSumRecord;
class TSumInputFrame;
class TMemoInputFrame;
class TListInputFrame;
class TMoneyInputFrame;

class TDlgSumReview : public TBaseDlgOKCancel
{
    Q_OBJECT
public:
    explicit TDlgSumReview(QWidget* AOwner = nullptr);
    ~TDlgSumReview() override;

    // Loads the record and builds the frame of its kind; false when the
    // record does not exist.
    bool Init_(int ASumID);
    bool Sub_Save();
    const TSumRecord& Sum() const { return *FSum; }

    TSumInputFrame* frmSum = nullptr;
    TMemoInputFrame* frmSum1 = nullptr;
    TListInputFrame* frmSum2 = nullptr;
    TMoneyInputFrame* frmSum3 = nullptr;

protected:
    void btnOKClick() override;

private:
    std::unique_ptr<TSumRecord> FSum;
};

class TDlgSumReview_UI
{
public:
    // True when the user stored a change.
    static bool Show(QWidget* AOwner, int ASumID);
};
