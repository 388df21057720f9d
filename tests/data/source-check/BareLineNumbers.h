// Sample for the check that no language table line is asked for by number.
// Five of these lines ask by number; the others must pass.

title = LangLine(45);
text = table.Line(29) + " ";
message = LanguageLine(settings.language, 249);
const TextId close{TextId{45}};
const TextId open = static_cast<TextId>(number);

title = LangLine(TextId::Close);
text = table.Line(TextId::InformationSaved);
message = LanguageLine(settings.language, TextId::ListRepaired);
shown = match.Line();
first = SplitLine(3);
