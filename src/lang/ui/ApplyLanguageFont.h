#pragma once
#include "lang/LanguageFont.h"

class QWidget;

// Gives the form and the controls it owns the language's font (name and, when given, size). Labels,
// buttons, list views, group boxes, edits, tab widgets, radio buttons, check boxes, combo boxes, text edits
// and frames get it; other widgets keep theirs. Qt has no character-set attribute: the character set is
// only kept in the tool state for the forms that ask for it.
void ApplyLanguageFont(QWidget* form, const LanguageFont& font);
void ApplyLanguageFont(QWidget* form);
