#pragma once
// The form layout every settings page uses: fields keep their own width.

#include <QFormLayout>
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

} // namespace sparvel
