// Checked access to cJSON documents: every condition cJSON reports by a null
// result or a type tag becomes a thrown qorerr::Exception or std::bad_alloc.
// JSON helpers of the persistence layer.
#include "qorjsonlh/cJSONUtils.h"

#include <cstdint>
#include <new>
#include <string>

#include <boost/numeric/conversion/cast.hpp>

#include "qorapal/qorerr.h"

namespace qorjsonlh {

tJsonHandle& tJsonHandle::operator=(tJsonHandle&& a_Other) noexcept
{
    if (this != &a_Other) {
        reset(a_Other.m_pItem);
        a_Other.m_pItem = nullptr;
    }
    return *this;
}

cJSON* tJsonHandle::release() noexcept
{
    cJSON* l_pItem = m_pItem;
    m_pItem = nullptr;
    return l_pItem;
}

void tJsonHandle::reset(cJSON* a_pItem) noexcept
{
    if (m_pItem != nullptr && m_pItem != a_pItem) {
        cJSON_Delete(m_pItem);
    }
    m_pItem = a_pItem;
}

cJSON* tArrayIterator::operator*() const
{
    if (m_pPosition == nullptr) {
        QOR_THROW_CODE(jsonErrorsArrayItemOutOfBounds);
    }
    return m_pPosition;
}

tArrayIterator& tArrayIterator::operator++() noexcept
{
    if (m_pPosition != nullptr) {
        m_pPosition = m_pPosition->next;
    }
    return *this;
}

tJsonHandle cJSONUtils::parse(const std::string& a_Text)
{
    cJSON* l_pRoot = cJSON_Parse(a_Text.c_str());
    if (l_pRoot == nullptr) {
        QOR_THROW_CODE(jsonErrorsInvalidJSON);
    }
    return tJsonHandle(l_pRoot);
}

std::string cJSONUtils::print(const cJSON* a_pItem)
{
    char* l_pText = cJSON_Print(a_pItem);
    if (l_pText == nullptr) {
        throw std::bad_alloc();
    }
    // The buffer came from cJSON's allocation hook and goes back through its
    // deallocation hook, also when copying it into the string fails.
    try {
        std::string l_Text(l_pText);
        cJSON_free(l_pText);
        return l_Text;
    } catch (...) {
        cJSON_free(l_pText);
        throw;
    }
}

void cJSONUtils::assertObject(const cJSON* a_pItem)
{
    if (!cJSON_IsObject(a_pItem)) {
        QOR_THROW_CODE(jsonErrorsNotAnObject);
    }
}

void cJSONUtils::assertArray(const cJSON* a_pItem)
{
    if (!cJSON_IsArray(a_pItem)) {
        QOR_THROW_CODE(jsonErrorsNotAnArray);
    }
}

cJSON* cJSONUtils::getMember(const cJSON* a_pObject, const char* a_Name)
{
    cJSON* l_pMember = findMember(a_pObject, a_Name);
    if (l_pMember == nullptr) {
        QOR_THROW_CODE(jsonErrorsObjectItemNotFound);
    }
    return l_pMember;
}

cJSON* cJSONUtils::findMember(const cJSON* a_pObject, const char* a_Name)
{
    assertObject(a_pObject);
    // cJSON_GetObjectItem matches names without regard to case; the first
    // matching member wins.
    return cJSON_GetObjectItem(a_pObject, a_Name);
}

std::string cJSONUtils::getString(const cJSON* a_pItem)
{
    if (!cJSON_IsString(a_pItem) || a_pItem->valuestring == nullptr) {
        QOR_THROW_CODE(jsonErrorsTypeMismatch);
    }
    return std::string(a_pItem->valuestring);
}

int32_t cJSONUtils::getInteger(const cJSON* a_pItem)
{
    if (!cJSON_IsNumber(a_pItem)) {
        QOR_THROW_CODE(jsonErrorsTypeMismatch);
    }
    const double l_Value = a_pItem->valuedouble;
    // A NaN passes every range comparison; refuse it rather than convert it.
    if (l_Value != l_Value) {
        throw boost::numeric::bad_numeric_cast();
    }
    // Rejects values outside (-2147483649.0, 2147483648.0) with
    // negative_overflow / positive_overflow, then truncates toward zero.
    return boost::numeric_cast<int32_t>(l_Value);
}

tJsonHandle cJSONUtils::createObject()
{
    cJSON* l_pItem = cJSON_CreateObject();
    if (l_pItem == nullptr) {
        throw std::bad_alloc();
    }
    return tJsonHandle(l_pItem);
}

tJsonHandle cJSONUtils::createArray()
{
    cJSON* l_pItem = cJSON_CreateArray();
    if (l_pItem == nullptr) {
        throw std::bad_alloc();
    }
    return tJsonHandle(l_pItem);
}

void cJSONUtils::addString(cJSON* a_pObject, const char* a_Name, const std::string& a_Value)
{
    tJsonHandle l_Value(cJSON_CreateString(a_Value.c_str()));
    if (!l_Value) {
        throw std::bad_alloc();
    }
    addItem(a_pObject, a_Name, l_Value);
}

void cJSONUtils::addInteger(cJSON* a_pObject, const char* a_Name, int32_t a_Value)
{
    tJsonHandle l_Value(cJSON_CreateNumber(static_cast<double>(a_Value)));
    if (!l_Value) {
        throw std::bad_alloc();
    }
    addItem(a_pObject, a_Name, l_Value);
}

void cJSONUtils::addItem(cJSON* a_pObject, const char* a_Name, tJsonHandle& a_rItem)
{
    // cJSON_AddItemToObject fails when the copy of the name cannot be
    // allocated; the item is then not attached and stays with the handle.
    if (!cJSON_AddItemToObject(a_pObject, a_Name, a_rItem.get())) {
        throw std::bad_alloc();
    }
    a_rItem.release();
}

void cJSONUtils::appendCopy(cJSON* a_pArray, const cJSON* a_pItem)
{
    tJsonHandle l_Copy(cJSON_Duplicate(a_pItem, 1));
    if (!l_Copy) {
        throw std::bad_alloc();
    }
    appendItem(a_pArray, l_Copy);
}

void cJSONUtils::appendItem(cJSON* a_pArray, tJsonHandle& a_rItem)
{
    if (!cJSON_AddItemToArray(a_pArray, a_rItem.get())) {
        throw std::bad_alloc();
    }
    a_rItem.release();
}

tArrayIterator cJSONUtils::arrayBegin(const cJSON* a_pArray)
{
    assertArray(a_pArray);
    return tArrayIterator(a_pArray, a_pArray->child);
}

tArrayIterator cJSONUtils::arrayEnd(const cJSON* a_pArray)
{
    assertArray(a_pArray);
    return tArrayIterator(a_pArray, nullptr);
}

} // namespace qorjsonlh
