// The texts that a package passes to its error reporter, each beginning with
// the failing operation in brackets. The library's own texts are Russian.
#pragma once

namespace FpackText {

inline constexpr const char* kCreateAssign = "[CreateNew]:Невозможно создать новый (xfile->Assign)";
inline constexpr const char* kCreateHeader = "[CreateNew]:Невозможно создать новый (UpdateHeader)";
inline constexpr const char* kCreateCatalog = "[CreateNew]:Невозможно создать новый (WriteCatalog)";
inline constexpr const char* kOpenCount = "[Open]:Непозволительное количество объектов";
inline constexpr const char* kOpenCatalog = "[Open]:Ошибка чтения каталога файл-пакета (ReadCatalog)";
// A list of pockets that cannot be read back (more than 512 of them).
inline constexpr const char* kOpenPockets = "[Open]:Ошибка чтения списка карманов (__pocketsInfo)";
inline constexpr const char* kNameTooLong = "[SetName]:Слишком длинное имя объекта";
inline constexpr const char* kAddBody = "[AddObject]:Невозможно сохранить упакованное тело объекта";
inline constexpr const char* kRenameMissing = "[RenameObject]:Объекта с таким именем не существует";
inline constexpr const char* kRenameExists = "[RenameObject]:Объект с таким именем уже существует";
inline constexpr const char* kDeleteReadOnly = "[DeleteObject]:Невозможно удалить readonly объект";
inline constexpr const char* kNoPacker = "[GetObject] packer not setted!";
inline constexpr const char* kUpdateReadOnly = "[UpdateObject]:Невозможно обновить readonly объект";
inline constexpr const char* kUpdateType = "[UpdateObject]:Несовпадение типа";

}  // namespace FpackText
