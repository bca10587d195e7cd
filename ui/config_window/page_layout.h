#pragma once
// The form layout every settings page uses: fields keep their own width.

#include <QFormLayout>
#include <QLabel>
#include <QWidget>

namespace sparvel {

inline QFormLayout* newForm() {
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

inline QFormLayout* formOn(QWidget* page) {
    QFormLayout* form = newForm();
    page->setLayout(form);
    return form;
}

// The bold, larger title at the top of a page.
inline QLabel* pageTitle(const char* objectName) {
    auto* title = new QLabel;
    title->setObjectName(QString::fromLatin1(objectName));
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);
    return title;
}

} // namespace sparvel
