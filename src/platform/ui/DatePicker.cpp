/*
 * Joins a check box and a date edit into one value, where the tick decides whether there is a
 * date. User changes in either part update the other through signals, while setDate sets both with
 * those handlers muted by m_setting.
 */
#include "DatePicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

DatePicker::DatePicker(QWidget *parent) : QWidget(parent), m_check(new QCheckBox(this)), m_edit(new QDateEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_check);
    row->addWidget(m_edit, 1);
    m_edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    // No date shows as an empty box: the picker's lowest date stands for none.
    m_edit->setMinimumDate(QDate(1800, 1, 1));
    // Qt shows this text at the minimum date; it must be a blank, since an empty one turns the
    // feature off.
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDate(m_edit->minimumDate());
    setFocusProxy(m_edit);
    // Choosing a date ticks the box; clearing the box empties the date.
    connect(m_edit, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_setting)
            m_check->setChecked(d != m_edit->minimumDate());
    });
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_setting && on && m_edit->date() == m_edit->minimumDate())
            setDate(QDate::currentDate());
        else if (!m_setting && !on)
            setDate(QDate());
    });
    // Moving between the box and the edit stays inside, so left() is not emitted.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (old && isAncestorOf(old) && !(now && isAncestorOf(now)))
            emit left();
    });
}

bool DatePicker::hasDate() const { return m_check->isChecked(); }

QDate DatePicker::date() const { return hasDate() ? m_edit->date() : QDate(); }

void DatePicker::setDate(const QDate &date)
{
    // Otherwise ticking the box while the edit is still at its minimum would fill in today first.
    m_setting = true;
    m_check->setChecked(date.isValid());
    m_edit->setDate(date.isValid() ? date : m_edit->minimumDate());
    m_setting = false;
}
