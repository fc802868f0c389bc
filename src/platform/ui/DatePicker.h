#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

// A date picker that can hold no date: a check box beside the date, cleared for none, as
// the desk's pickers show it. left() is emitted when the focus leaves the picker.
class DatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);

    bool hasDate() const;
    QDate date() const;            // invalid when the picker holds no date
    void setDate(const QDate &date);   // an invalid date clears the picker
    void clear() { setDate(QDate()); }

    QCheckBox *check() const { return m_check; }
    QDateEdit *edit() const { return m_edit; }

signals:
    void left();

private:
    QCheckBox *m_check;
    QDateEdit *m_edit;
    bool m_setting = false;
};
