#pragma once

#include "PickList.h"

// "Search Billed Patients": the unit's billed accounts matching a search text, of the
// kind PatientType names. The caller sets PatientType and SearchText, shows the list
// modally and reads Valid and IdNum (the chosen admission number).
class frmARPatients : public PickList
{
    Q_OBJECT
public:
    explicit frmARPatients(QWidget *parent = nullptr);

    QString IdNum() const { return m_idNum; }
    void setPatientRecord(const QString &) {}
    QString PatientType() const { return m_patientType; }
    void setPatientType(const QString &type) { m_patientType = type; }
    QString SearchText() const { return m_searchText; }
    void setSearchText(const QString &text) { m_searchText = text; }

    void Search() override;
    void Select() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_idNum;
    QString m_patientType;
    QString m_searchText;
    bool m_loaded = false;
};
