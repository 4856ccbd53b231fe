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
inline constexpr const char* kAddPacket = "[AddPacket]:Невозможно добавить/обновить объект";
inline constexpr const char* kCopyCancelled = "[CopyObjectTo]:Копирование объекта отменено";
inline constexpr const char* kCopyMemory = "[CopyObjectTo]:Ошибка памяти";
inline constexpr const char* kSaveAssign = "[SaveToDisk]:Невозможно создать копию (copyh.Assign)";
inline constexpr const char* kSaveCopy = "[SaveToDisk]:Невозможно создать копию (handle.CopyTo)";
inline constexpr const char* kCopyAssign = "[CreateCopy]:Невозможно создать копию (copyh.Assign)";
inline constexpr const char* kCopyOwn = "[CreateCopy]:Невозможно создать копию (handle.Assign)";
inline constexpr const char* kCopyCopy = "[CreateCopy]:Невозможно создать копию (handle.CopyTo)";

// Texts of the stop boxes of memory images and range sets (caption "Stop").
inline constexpr const char* kRangesFull = "AddDiap максимальное количество областей";
inline constexpr const char* kRangesCarry = "Ошибка OptimizeWithDataTo";
inline constexpr const char* kAreaNoAddress = "GenerateAreas() Не найден адрес для объекта: ";

// Boxes of the disk information (caption "Стоп").
inline constexpr const char* kDiskCaption = "Стоп";
inline constexpr const char* kDiskLow = "На диске недостаточно свободного места. Свободно : ";
inline constexpr const char* kDiskLowTail = "Продолжение работы может привести к сбоям.";
inline constexpr const char* kDiskFolder = "Ошибка выбора директории:";

}  // namespace FpackText
